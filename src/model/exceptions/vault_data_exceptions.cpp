/*
 * Builds the folder cycle failure, with the folder's identifier in text and field.
 */
#include "model/exceptions/vault_data_exceptions.h"

#include <utility>

namespace tessaly {

FolderCycleException::FolderCycleException(std::string folder)
    : UserException("FolderCycleException with folder " + folder), m_folder(std::move(folder))
{
}

}  // namespace tessaly
