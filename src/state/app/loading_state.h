#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "state/engine/value_notifier.h"

namespace tessaly {

// The app-wide blocking loader: shown while isLoading, with the text under the spinner when there
// is one.
struct LoadingState {
    bool isLoading = false;
    std::optional<std::string> text = {};
    // When set, the loader offers to cancel the work it stands for and calls this on demand.
    std::shared_ptr<const std::function<void()>> cancel = {};

    // Not loading, no text.
    static const LoadingState& hidden();

    std::size_t hashCode() const;
    friend bool operator==(const LoadingState&, const LoadingState&) = default;
};

// Initially hidden; changed only by showLoader and hideLoader.
ValueNotifier<LoadingState>& loadingStateNotifier();

// The stories' loader: the last call wins, and repeating a call notifies nobody.
void showLoader(std::optional<std::string> text = std::nullopt);
// The loader with a cancel action the user may take.
void showCancellableLoader(std::optional<std::string> text, std::shared_ptr<const std::function<void()>> cancel);
void hideLoader();

// Work that runs beside the stories (an extension's write) holds the loader instead: it stays
// shown while any hold lives or the stories show it, so neither side hides what the other still
// shows. A hold shows no text of its own.
class LoaderHold {
public:
    LoaderHold();
    ~LoaderHold();
    LoaderHold(const LoaderHold&) = delete;
    LoaderHold& operator=(const LoaderHold&) = delete;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::LoadingState> {
    std::size_t operator()(const tessaly::LoadingState& state) const { return state.hashCode(); }
};
