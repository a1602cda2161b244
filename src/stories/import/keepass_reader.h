#pragma once

#include <string_view>
#include <vector>

#include "stories/import/csv_parse_result.h"
#include "stories/import/import_table.h"

namespace tessaly {

// A KeePass XML export: every entry under "Root" becomes an internet account in the folder of
// its groups' names ("/" inside a name becomes "\"). Raises NotKeepassFileException when the
// root element is not "KeePassFile", ImportFileException for XML it does not read (see
// SafeXmlReader) or an entry whose one-time-password setting cannot be read.
std::vector<CSVParseResult> parseKeepassXML(std::string_view text);
// parseKeepassXML with the entries' fields it leaves out (any key but the title, address, user
// name, password, notes and one-time-password settings); the rows' text is bounded.
ImportRows readKeepassRows(std::string_view text);
// The same into `out`, whose row handler receives each row as soon as it is made.
void readKeepassRows(std::string_view text, ImportRows& out);

}  // namespace tessaly
