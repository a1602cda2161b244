/*
 * Chooses the reader for an import file from the ending of its name alone, never from its content.
 */
#include "stories/import/import_type.h"

namespace tessaly {

ImportType importTypeFromFilename(std::string_view fileName)
{
    if (fileName.ends_with(".xml")) return ImportType::keepass;
    if (fileName.ends_with(".xlsx")) return ImportType::xlsx;
    if (fileName.ends_with(".json")) return ImportType::json;
    return ImportType::csv;
}

}  // namespace tessaly
