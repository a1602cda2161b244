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
    return hashValues(isLoading, text);
}

ValueNotifier<LoadingState>& loadingStateNotifier()
{
    static ValueNotifier<LoadingState> notifier(LoadingState::hidden());
    return notifier;
}

void showLoader(std::optional<std::string> text)
{
    loadingStateNotifier().setValue(LoadingState{true, std::move(text)});
}

void hideLoader()
{
    loadingStateNotifier().setValue(LoadingState::hidden());
}

}  // namespace tessaly
