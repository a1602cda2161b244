#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "state/engine/value_notifier.h"

namespace tessaly {

// The app-wide blocking loader: shown while isLoading, with the text under the spinner when there
// is one.
struct LoadingState {
    bool isLoading = false;
    std::optional<std::string> text;

    // Not loading, no text.
    static const LoadingState& hidden();

    std::size_t hashCode() const;
    friend bool operator==(const LoadingState&, const LoadingState&) = default;
};

// Initially hidden; changed only by showLoader and hideLoader.
ValueNotifier<LoadingState>& loadingStateNotifier();

// The stories' loader: the last call wins, and repeating a call notifies nobody.
void showLoader(std::optional<std::string> text = std::nullopt);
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
