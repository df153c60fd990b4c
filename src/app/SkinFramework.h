#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace larkspan {

// The window skin engine. Like the control it stands in for, it is driven only
// through calls by dispatch id; the skin file is a Qt style sheet, read and
// applied to the window that the last call names by its window id.
class SkinFramework {
public:
    enum DispatchId {
        kApplyOptions = 1,         // property, int: bit flags, kept as given
        kLoadSkin = 2,             // method (skin file path, ini section): remembers the file
        kApplyWindow = 3,          // method (window id): reads the file and styles that window
        kAutoApplyNewWindows = 5,  // property, bool, kept as given
        kAutoApplyNewThreads = 10  // property, bool, kept as given
    };

    // Throws Failure for an unknown id, wrong arguments, or a skin file that cannot
    // be read or is not a style sheet; the window is then left as it was.
    QVariant invoke(int dispid, const QVariantList& arguments);
    QVariant property(int dispid) const;
    void setProperty(int dispid, const QVariant& value);

    const QString& skinPath() const { return skinPath_; }

private:
    void applyWindow(const QVariant& windowId) const;

    QString skinPath_;
    QString iniSection_;
    int applyOptions_ = 0;
    bool autoApplyNewWindows_ = false;
    bool autoApplyNewThreads_ = false;
};

}  // namespace larkspan
