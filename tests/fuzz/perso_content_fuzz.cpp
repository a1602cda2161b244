// The one-pass reader of a personal vault's content against the reader over the whole tree: for
// every text it reads, the same content and the same reports; a text it leaves to the tree reader
// is left without a report.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "core/format_exception.h"
#include "core/json_read.h"
#include "fuzz/fuzz_support.h"
#include "model/perso/perso_content_reader.h"
#include "model/perso/raw_perso_vault_content.h"

namespace {

class Reports final : public tessaly::ErrorReporterInterface {
public:
    std::vector<std::string> lines;

    void addLog(std::string_view) override {}
    void reportException(std::exception_ptr error, std::string_view context, const boost::json::object&,
                         tessaly::ReportLevel) override
    {
        lines.push_back(std::string(context) + ": " + tessaly::exceptionText(error));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text = fuzz::text(data, size);
    auto reports = std::make_shared<Reports>();
    setErrorReporter(reports);
    const std::optional<RawPersoVaultContent> fast = detail::readPersoContentFast(text);
    const std::vector<std::string> fastReports = std::exchange(reports->lines, {});
    // Cut before every entry that looks like one of the list, the parts read last first.
    const ShareOut lastFirst = [](std::size_t count, const std::function<void(std::size_t)>& work) {
        for (std::size_t part = count; part-- > 0;) work(part);
    };
    const std::optional<RawPersoVaultContent> inParts = detail::readPersoContentFast(text, lastFirst, 1);
    const std::vector<std::string> partReports = std::exchange(reports->lines, {});
    const auto tree = fuzz::attempt<JsonReadError, FormatException>([&] { return RawPersoVaultContent::fromJsonTree(text); });
    setErrorReporter(nullptr);
    fuzz::require(inParts.has_value() == fast.has_value(), "a text read in parts is read in one pass");
    fuzz::require(partReports == fastReports, "a text read in parts is reported as in one pass");
    if (!fast) {
        fuzz::require(fastReports.empty(), "a text left to the tree reader is not reported");
        return 0;
    }
    fuzz::require(inParts->toJsonString() == fast->toJsonString(), "a text read in parts is read as in one pass");
    fuzz::require(tree.has_value(), "what the one-pass reader reads, the tree reader reads");
    fuzz::require(fast->toJsonString() == tree->toJsonString(), "both readers read the same content");
    fuzz::require(fastReports == reports->lines, "both readers report the same");
    return 0;
}
