/*
 * Merges two sources into the one loader value: the state last set by the show and hide calls, and
 * a count of living holds. Each change updates its own source and then publishes the merged
 * result.
 */
#include "state/app/loading_state.h"

#include <utility>

#include "core/hash_combine.h"

namespace tessaly {

const LoadingState& LoadingState::hidden()
{
    static const LoadingState state{};
    return state;
}

std::size_t LoadingState::hashCode() const
{
    // The cancel action counts by address, as shared_ptr equality does.
    return hashValues(isLoading, text, static_cast<const void*>(cancel.get()));
}

ValueNotifier<LoadingState>& loadingStateNotifier()
{
    static ValueNotifier<LoadingState> notifier(LoadingState::hidden());
    return notifier;
}

namespace {

struct LoaderHolders {
    LoadingState shownByStories;
    int holds = 0;
};

LoaderHolders& holders()
{
    static LoaderHolders held;
    return held;
}

void publish()
{
    const LoaderHolders& held = holders();
    // A loading story wins, so its text and cancel action stay visible over a hold. After
    // hideLoader with one hold alive, both tests fail and a bare loader is published.
    if (held.shownByStories.isLoading || held.holds == 0) {
        loadingStateNotifier().setValue(held.shownByStories);
    } else {
        loadingStateNotifier().setValue(LoadingState{true, std::nullopt, nullptr});
    }
}

}  // namespace

void showLoader(std::optional<std::string> text)
{
    holders().shownByStories = LoadingState{true, std::move(text), nullptr};
    publish();
}

void showCancellableLoader(std::optional<std::string> text, std::shared_ptr<const std::function<void()>> cancel)
{
    holders().shownByStories = LoadingState{true, std::move(text), std::move(cancel)};
    publish();
}

void hideLoader()
{
    holders().shownByStories = LoadingState::hidden();
    publish();
}

LoaderHold::LoaderHold()
{
    ++holders().holds;
    publish();
}

LoaderHold::~LoaderHold()
{
    --holders().holds;
    publish();
}

}  // namespace tessaly
