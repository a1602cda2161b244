/*
 * Builds secure code views from a record or as changed copies of another view, and renders them as
 * debug text. Each way ends in the one constructor, which gives the common fields to the base
 * class and keeps the code and note itself. The search text of the note is not among the
 * constructor's fields, so it starts absent and is computed on first use.
 */
#include "model/views/secure_code_state.h"

#include <utility>

#include "model/elements/debug_text.h"
#include "model/elements/secure_code_dto.h"

namespace tessaly {

SecureCodeState::SecureCodeState(Fields fields)
    : CredentialElementState(std::move(fields.id), std::move(fields.name),
                             std::move(fields.parentID), std::move(fields.deletedAt),
                             fields.isOneElementSharedVault),
      m_code(std::move(fields.code)),
      m_note(std::move(fields.note))
{
}

SecureCodeState SecureCodeState::fromDTO(const SecureCodeDTO& code, bool isOneElementSharedVault)
{
    // The initialisers must follow the order in which the fields are declared. The deletion date
    // is not named, so it takes its empty default.
    return SecureCodeState({.id = code.id,
                            .name = code.name,
                            .parentID = code.parentID,
                            .code = code.code,
                            .note = code.note,
                            .isOneElementSharedVault = isOneElementSharedVault});
}

SecureCodeState SecureCodeState::copyWith(Changes changes) const
{
    // Goes through the constructor instead of copying this view and editing it, so a search text
    // cached for the old note cannot reach a copy with a new one.
    return SecureCodeState({
        .id = std::move(changes.id).value_or(id()),
        .name = std::move(changes.name).value_or(name()),
        .parentID = std::move(changes.parentID).value_or(parentID()),
        .code = std::move(changes.code).value_or(m_code),
        .note = changes.note ? changes.note() : m_note,
        .deletedAt = deletedAt(),
        .isOneElementSharedVault =
            changes.isOneElementSharedVault.value_or(isOneElementSharedVault()),
    });
}

std::string SecureCodeState::toString() const
{
    // The code would come first; it is a secret, so the text starts with the note.
    return DebugText("SecureCodeState(")
        .field("note", m_note)
        .field("isOneElementSharedVault", isOneElementSharedVault())
        .field("parentID", parentID())
        .field("id", id())
        .close();
}

}  // namespace tessaly
