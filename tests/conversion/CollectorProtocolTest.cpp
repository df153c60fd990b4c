/*
 * Tests the job arguments that carry a CollectorRequest. toJobArguments writes a request as named
 * values, and requestFromJobArguments reads them back. One parameterised suite builds requests by
 * hand and checks that every field survives the round trip, including whether a reshaping was
 * asked at all. A second suite hands requestFromJobArguments raw argument lists that it must
 * refuse with IllegalArgumentException. The document and progress objects are do-nothing UNO
 * objects, compared only by reference.
 */
#include <gtest/gtest.h>

#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <cppuhelper/implbase2.hxx>
#include <functional>
#include <vector>

#include "conversion/office/inside/CollectorProtocol.h"

namespace larkspan::uno {
namespace {

// Stands for a loaded document and for the progress of a job: only its
// identity crosses the protocol.
class Thing final
    : public cppu::WeakImplHelper2<css::lang::XComponent, css::task::XStatusIndicator> {
public:
    // Every method does nothing. The tests only check that the same object reference comes back,
    // never call these methods.
    void SAL_CALL dispose() override {}
    void SAL_CALL addEventListener(const Reference<css::lang::XEventListener>&) override {}
    void SAL_CALL removeEventListener(const Reference<css::lang::XEventListener>&) override {}
    void SAL_CALL start(const OUString&, sal_Int32) override {}
    void SAL_CALL end() override {}
    void SAL_CALL setText(const OUString&) override {}
    void SAL_CALL setValue(sal_Int32) override {}
    void SAL_CALL reset() override {}
};

// Two separate objects, so a round trip that swapped the document for the progress would fail the
// equality checks.
const Reference<css::lang::XComponent> document(new Thing);
const Reference<css::task::XStatusIndicator> progress(new Thing);

// A load description of a single "URL" property, for a document the request does not hold as an
// object.
Sequence<css::beans::PropertyValue> loading() {
    css::beans::PropertyValue url;
    url.Name = "URL";
    url.Value <<= OUString("file:///tmp/out.doc");
    return Sequence<css::beans::PropertyValue>(&url, 1);
}

struct RoundTripCase {
    const char* name;
    std::function<void(CollectorRequest&)> ask;
};

// Prints only the case name, since gtest cannot print the std::function member.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class CollectorRequestRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CollectorRequestRoundTrip, ReadsBackWhatWasAsked) {
    CollectorRequest asked;
    GetParam().ask(asked);

    // The round trip under test: request to job arguments and back.
    const CollectorRequest read = requestFromJobArguments(toJobArguments(asked));

    EXPECT_EQ(read.document, asked.document);
    EXPECT_EQ(read.loading, asked.loading);
    EXPECT_EQ(read.countPages, asked.countPages);
    EXPECT_EQ(read.everyPageStyle, asked.everyPageStyle);
    EXPECT_EQ(read.progress, asked.progress);
    // ASSERT stops the test here, so the dereferences below never touch an empty optional.
    ASSERT_EQ(read.reshaping.has_value(), asked.reshaping.has_value());
    if (!asked.reshaping) return;
    EXPECT_EQ(read.reshaping->openFramesHoldingFrames, asked.reshaping->openFramesHoldingFrames);
    EXPECT_EQ(read.reshaping->freeTablesInFrames, asked.reshaping->freeTablesInFrames);
    EXPECT_EQ(read.reshaping->widestTable, asked.reshaping->widestTable);
    EXPECT_EQ(read.reshaping->restartLists, asked.reshaping->restartLists);
    EXPECT_EQ(read.reshaping->keepLineHeights, asked.reshaping->keepLineHeights);
    EXPECT_EQ(read.reshaping->dropBreaksInCells, asked.reshaping->dropBreaksInCells);
    EXPECT_EQ(read.reshaping->keepIndexLinkLook, asked.reshaping->keepIndexLinkLook);
    EXPECT_EQ(read.reshaping->keepHeaderRules, asked.reshaping->keepHeaderRules);
    EXPECT_EQ(read.reshaping->dropSpaceAtPageTops, asked.reshaping->dropSpaceAtPageTops);
    EXPECT_EQ(read.reshaping->keepFormerParagraphGaps, asked.reshaping->keepFormerParagraphGaps);
    EXPECT_EQ(read.reshaping->hidePlaceholders, asked.reshaping->hidePlaceholders);
    EXPECT_EQ(read.reshaping->setPicturesApart, asked.reshaping->setPicturesApart);
}

// The cases cover a loaded document and a load description, page counting, every page style, with
// and without progress, and reshapings that ask for everything, nothing, or part.
INSTANTIATE_TEST_SUITE_P(
    Jobs, CollectorRequestRoundTrip,
    ::testing::Values(
        RoundTripCase{"a_loaded_source_with_its_pages",
                      [](CollectorRequest& r) {
                          r.document = document;
                          r.countPages = true;
                          r.progress = progress;
                      }},
        RoundTripCase{"a_loaded_output_with_every_page_style",
                      [](CollectorRequest& r) {
                          r.document = document;
                          r.everyPageStyle = true;
                      }},
        RoundTripCase{"an_output_loaded_elsewhere_with_every_page_style",
                      [](CollectorRequest& r) {
                          r.loading = loading();
                          r.everyPageStyle = true;
                          r.progress = progress;
                      }},
        RoundTripCase{"a_reshaping_of_every_kind",
                      [](CollectorRequest& r) {
                          r.document = document;
                          // Twelve values in the struct's declaration order: 63 in the third slot,
                          // every other slot true.
                          r.reshaping = Reshaping{true, true, 63,   true, true, true,
                                                  true, true, true, true, true, true};
                          r.progress = progress;
                      }},
        // Nothing to reshape is still a reshaping: it must not come back as a summary.
        RoundTripCase{"a_reshaping_that_asks_nothing",
                      [](CollectorRequest& r) {
                          r.document = document;
                          // A value-initialised Reshaping is still a present optional, and
                          // has_value must come back true.
                          r.reshaping = Reshaping{};
                      }},
        RoundTripCase{"a_reshaping_of_wide_tables_alone",
                      [](CollectorRequest& r) {
                          r.document = document;
                          // Slots not listed are value-initialised, so this asks for the table
                          // width and the fifth flag alone.
                          r.reshaping = Reshaping{false, false, 63, false, true, false};
                      }}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    std::vector<css::beans::NamedValue> arguments;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class CollectorRequestRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CollectorRequestRefused, ThrowsIllegalArgument) {
    const std::vector<css::beans::NamedValue>& arguments = GetParam().arguments;
    // The vector's elements are copied into a UNO Sequence of the same length.
    EXPECT_THROW(requestFromJobArguments(Sequence<css::beans::NamedValue>(
                     arguments.data(), static_cast<sal_Int32>(arguments.size()))),
                 css::lang::IllegalArgumentException);
}

// createFromAscii takes the name as ASCII text.
css::beans::NamedValue named(const char* name, const Any& value) {
    return {OUString::createFromAscii(name), value};
}

// The refusals cover an unknown name, a flag of the wrong type, a table width given as a flag, a
// document given as a string, a request with neither document nor load description, and a
// reshaping asked of a document given only as a load description.
INSTANTIATE_TEST_SUITE_P(
    Jobs, CollectorRequestRefused,
    ::testing::Values(
        RefusedCase{"an_argument_it_does_not_know",
                    {named(kCollectDocument, Any(document)), named("CountWords", Any(true))}},
        RefusedCase{"a_flag_given_as_text",
                    {named(kCollectDocument, Any(document)),
                     named(kCollectEveryPageStyle, Any(OUString("yes")))}},
        RefusedCase{"a_widest_table_given_as_a_flag",
                    {named(kCollectDocument, Any(document)), named(kReshapeForWord97, Any(true)),
                     named(kReshapeWidestTable, Any(true))}},
        RefusedCase{"a_document_that_is_no_object",
                    {named(kCollectDocument, Any(OUString("file:///tmp/a.odt")))}},
        RefusedCase{"nothing_to_collect", {named(kCollectPages, Any(true))}},
        RefusedCase{"a_reshaping_of_a_document_loaded_elsewhere",
                    {named(kCollectLoading, Any(loading())), named(kReshapeForWord97, Any(true))}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace larkspan::uno
