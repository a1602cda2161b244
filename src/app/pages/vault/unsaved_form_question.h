#pragma once

#include <functional>

#include <QStringList>

class QWidget;

namespace tessaly {

// What the user can change in a form, to tell a changed form from one left as it was: the text of
// each of its fields and the state of each of its boxes, in the order they were made.
QStringList formEntries(const QWidget* form);
// Whether the form's entries differ from what they are now.
std::function<bool()> changedSinceNow(const QWidget* form);

// The user's ways out of a form page (its back arrow, Escape) ask before throwing changes away:
// while `hasChanges` says nothing changed the page leaves at once; otherwise the user chooses to
// keep editing or to discard the changes and leave. A save or a lock closes the page without it.
void askBeforeDiscardingChanges(QWidget* page, std::function<bool()> hasChanges);

// The page on top is done (saved, finished): it leaves, and so does every page under it down to
// the vault page (to the vault list when there is none); a changed form on the way asks first, as
// its back action does, and stays while the user keeps editing. A lock or a vault closing leaves
// without this.
void finishToVaultPage();

// Escape on the page, or in what it holds, runs its back action.
void backOnEscape(QWidget* page, std::function<void()> back);

}  // namespace tessaly
