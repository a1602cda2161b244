/*
 * Turns the flat rows of a folder tree into rows ready to paint, and serves them to a list view.
 * Kind, menus, open state and trash text are settled once per build, so painting and clicks read
 * stored values. The model takes each build as a whole batch and indexes it by element id for
 * lookups. Nothing is patched in place: a change of fold state, open tile or rights shows only
 * after a new batch is built and set.
 */
#include "app/pages/vault/credentials/credential_list_model.h"

#include "app/pages/folders/folder_tile.h"
#include "app/pages/vault/credentials/credential_actions.h"
#include "model/views/empty_list_element_state.h"
#include "model/views/folder_for_display.h"
#include "state/folder_tree/folder_trees.h"
#include "ui/l10n/display_formatters.h"
#include "ui/l10n/language.h"

namespace tessaly {
namespace {

QString trashDetailsOf(const CredentialElementState& element)
{
    QString text;
    // Without a deletion date the text starts at the separator, so it reads " - " followed by the
    // original path.
    if (element.deletedAt())
        text = CredentialList::tr("Deleted on: ") +
               TessalyFormatters::formatTrashDeletionDate(*element.deletedAt(), Language::locale());
    return text + QStringLiteral(" - ") + QString::fromStdString(trashedElementOriginalPathString(element.parentID()));
}

}  // namespace

std::vector<CredentialListRow> makeCredentialListRows(const std::vector<CredentialElementWithDepthAndFoldState>& rows,
                                                      const std::optional<std::string>& expandedId, bool isInTrash,
                                                      Subscriber* subscriber)
{
    std::vector<CredentialListRow> result;
    result.reserve(rows.size());
    for (const CredentialElementWithDepthAndFoldState& source : rows) {
        CredentialListRow row;
        row.element = source.elementPointer();
        row.depth = static_cast<int>(source.depth());
        row.isFolded = source.isFolded();
        row.isForcedUnfolded = source.isForcedUnfolded();
        const CredentialElementState& element = *row.element;
        // The placeholder is tested first because whatever is not a folder falls through to the
        // credential branch below. It also skips the rights lookup and keeps the default menus,
        // none.
        if (dynamic_cast<const EmptyListElementState*>(&element)) {
            row.kind = CredentialListRow::Kind::empty;
            result.push_back(std::move(row));
            continue;
        }
        // Rights are asked of the vault only inside shared vaults.
        const AccessLevel level = accessLevelOf(element.id(), subscriber);
        if (const auto* folder = dynamic_cast<const FolderForDisplay*>(&element)) {
            row.kind = CredentialListRow::Kind::folder;
            row.folderMenu = folderRowMenu(*folder, level);
        } else {
            row.kind = CredentialListRow::Kind::credential;
            // A forced unfolded row is open whatever the expanded id says, so several tiles can be
            // open at once: with expanded id "a" and row "b" forced, both "a" and "b" are open.
            row.isOpen = row.isForcedUnfolded || (expandedId && *expandedId == element.id());
            row.credentialMenu = credentialRowMenu(element, level);
            row.canSelect = canSelectCredential(element, level);
        }
        if (isInTrash && row.depth == 0) row.trashDetails = trashDetailsOf(element);
        result.push_back(std::move(row));
    }
    return result;
}

CredentialListModel::CredentialListModel(QObject* parent) : QAbstractListModel(parent)
{}

void CredentialListModel::setRows(std::vector<CredentialListRow> rows)
{
    // Views drop their indexes on a reset, so rows may change freely between the two calls. The id
    // index must be complete before endResetModel, since a view may query the model as soon as it
    // is told.
    beginResetModel();
    m_rows = std::move(rows);
    m_rowOfId.clear();
    m_rowOfId.reserve(m_rows.size());
    // Placeholders stay out of the index but still count as positions: folder F, placeholder,
    // credential C gives F at 0 and C at 2. If an id came twice, emplace would keep the first row.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind != CredentialListRow::Kind::empty)
            m_rowOfId.emplace(m_rows[i].element->id(), static_cast<int>(i));
    endResetModel();
}

int CredentialListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children; depth is only a value for drawing.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CredentialListModel::data(const QModelIndex& index, int role) const
{
    // row() does no bounds check, so a stale or foreign index has to be stopped here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CredentialListRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        if (r.kind == CredentialListRow::Kind::empty) return CredentialList::tr("No element");
        QString text = QString::fromStdString(r.element->name());
        // A folder is read with what its row shows after the name: the count and the cycle warning.
        if (role == Qt::AccessibleTextRole && r.kind == CredentialListRow::Kind::folder) {
            // The static cast relies on makeCredentialListRows, which sets the folder kind only
            // after a dynamic cast to this type succeeded.
            const auto& folder = static_cast<const FolderForDisplay&>(*r.element);
            text += folderRowTexts(folder.elementCount(), folder.hasCycle()).suffix();
        }
        return text;
    }
    case ElementIdRole: return QString::fromStdString(r.element->id());
    case KindRole: return static_cast<int>(r.kind);
    case DepthRole: return r.depth;
    case OpenRole: return r.isOpen;
    case FoldedRole: return r.isFolded;
    default: return {};
    }
}

int CredentialListModel::rowOf(const std::string& elementId) const
{
    const auto found = m_rowOfId.find(elementId);
    return found == m_rowOfId.end() ? -1 : found->second;
}

}  // namespace tessaly
