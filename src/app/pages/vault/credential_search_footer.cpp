/*
 * Connects a search footer to the shared search text and credential filter in both directions:
 * typing and "Clear" write the state, and a subscriber copies the state back into the footer.
 */
#include "app/pages/vault/credential_search_footer.h"

#include "state/credentials/search_state.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/widgets/inputs/search_footer.h"

namespace tessaly {

QWidget* credentialSearchFooter(QWidget* parent, QList<QWidget*> trailingButtons, QWidget* addMenu)
{
    auto* footer = new SearchFooter(
        QString::fromStdString(searchState().value()),
        [](const QString& text) { setSearch(text.toStdString()); },
        [] {
            setSearch(std::string());
            resetFilter();
        },
        std::move(trailingButtons), addMenu, parent);
    // The subscriber needs its callback when constructed, while the callback needs the subscriber,
    // so a shared, still empty function is passed first and filled in below.
    auto follow = std::make_shared<std::function<void()>>();
    auto* subscriber = new RebuildSubscriber(footer, [follow] { (*follow)(); });
    *follow = [footer, subscriber] {
        subscriber->clear();
        subscriber->subscriber().listen(searchState());
        subscriber->subscriber().listen(credentialFilterState());
        footer->setQuery(QString::fromStdString(searchState().value()));
        // A filter alone is enough to show "Clear", which resets both.
        footer->setShowClear(!searchState().value().empty() || credentialFilterState().value().hasFilters());
    };
    (*follow)();
    return footer;
}

}  // namespace tessaly
