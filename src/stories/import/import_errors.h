#pragma once

#include <cstddef>
#include <string>

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

// An import file that its reader cannot take: not well-formed XML or JSON, a damaged workbook,
// a file too large or too deeply nested. details: the subject (the kind of file, or its name
// once the import story knows it) and the problem, never a value read from the file.
class ImportFileException final : public UserException {
public:
    // What the user is told, in the interface language; the problem text is for the log.
    enum class Reason { damaged, notRows, tooLarge, tooDeep, tooMuchText, oneTimePassword, tooManyElements, tooManySheets, outOfMemory };

    ImportFileException(std::string subject, std::string problem, Reason reason = Reason::damaged);

    const std::string& subject() const noexcept { return m_subject; }
    // The rest of the sentence after the subject: "is not valid JSON".
    const std::string& problem() const noexcept { return m_problem; }
    Reason reason() const noexcept { return m_reason; }

private:
    std::string m_subject;
    std::string m_problem;
    Reason m_reason;
};

// The refusal of a file whose import ran out of memory (std::bad_alloc), wherever it did.
ImportFileException importNeedsMoreMemory(std::string subject);

// The most folders one imported folder path may nest.
inline constexpr std::size_t kMaxImportFolderDepth = 100;

// The most elements one import takes: entries and groups of a KeePass file, objects of a JSON
// file, and folders and elements an import creates. Each costs some hundred bytes however little
// of the file it takes, so a file of more is refused rather than held in memory.
inline constexpr std::size_t kMaxImportElements = 1'000'000;

// The most web addresses one imported element keeps: those after them are left out and counted,
// so that a list of short addresses (32 bytes each once read, for two of the file) cannot outgrow
// memory in one element.
inline constexpr std::size_t kMaxImportUrls = 100;

// The largest import file read, in bytes; also the most a workbook may unpack to.
inline constexpr std::size_t kMaxImportFileBytes = 64u * 1024u * 1024u;

}  // namespace tessaly
