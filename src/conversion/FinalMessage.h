#pragma once

#include <QString>
#include <vector>

namespace larkspan {

// A converted file whose output lost content: its name and what it lost, briefly.
struct LossyFile {
    QString name;
    QString brief;
};

// "Done." for a run without failures or losses; otherwise it also says how many
// failed, and names the files that lost content. One line says how many were
// reshaped so that the format holds their content. A run stopped because the
// office cannot be started says so, in the office's words.
QString FinalMessage(int failed, int total, const QString& officeFailure = {},
                     const std::vector<LossyFile>& lossy = {}, int reshaped = 0);

}  // namespace larkspan
