#pragma once

#include <QColor>
#include <QRgb>

namespace tessaly::palette {

// The app's one light look; a component names its colour by value.
inline constexpr QRgb kPrimaryPurple = 0xFF4D54D1;
inline constexpr QRgb kSecondaryLavender = 0xFF9694FE;
inline constexpr QRgb kErrorRed = 0xFFE53E3E;
inline constexpr QRgb kNearBlack = 0xFF111111;
inline constexpr QRgb kIconGrey = 0xFF323232;
inline constexpr QRgb kTeal = 0xFF38B2AC;
inline constexpr QRgb kDarkTeal = 0xFF1D4044;
inline constexpr QRgb kWarningOrange = 0xFFDD6B20;
inline constexpr QRgb kLightBlue = 0xFF8DABFF;
inline constexpr QRgb kLightGrey = 0xFFEEEEEE;
inline constexpr QRgb kBrightBlue = 0xFF366CFC;
inline constexpr QRgb kMutedSlate = 0xFF586081;
inline constexpr QRgb kOutlinedBorder = 0x66586081;
inline constexpr QRgb kFaintNavy = 0x1A2E3862;
inline constexpr QRgb kNavy = 0xFF2E3862;
inline constexpr QRgb kDisabledGrey = 0xFFC0C3D0;
// Text of what cannot be chosen (a menu's disabled entry): black at 38 %, still readable.
inline constexpr QRgb kDisabledText = 0x61000000;
inline constexpr QRgb kDarkRed = 0xFF9B2C2C;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
// The separator between a folder's name and its count.
inline constexpr QRgb kSeparatorGrey = 0xFFBDBDBD;
// The frosted glass of the version panel over the welcome picture: dark enough for white text.
inline constexpr QRgb kVersionPanelTint = 0xBF2E3862;
// Guides of the nested list rows.
inline constexpr QRgb kDepthBar = 0xFFD5D7E0;
// Label bubble of the speed-dial entries.
inline constexpr QRgb kBubble = 0xFFEDEEF5;
inline constexpr QRgb kInfoBlue = 0xFF4299E1;
inline constexpr QRgb kSuccessGreen = 0xFF48BB78;
// App bars: their background, and their title, back arrow and icons.
inline constexpr QRgb kAppBarBackground = kLightGrey;
inline constexpr QRgb kAppBarForeground = kBrightBlue;
// Switches: teal when on (the track at 70 %), the toolkit's light thumb on a dark track when off,
// greys when disabled.
inline constexpr QRgb kSwitchOnThumb = kTeal;
inline constexpr QRgb kSwitchOnTrack = 0xB338B2AC;
inline constexpr QRgb kSwitchOffThumb = 0xFFFAFAFA;
inline constexpr QRgb kSwitchOffTrack = 0x52000000;
inline constexpr QRgb kSwitchDisabledThumb = 0xFFBDBDBD;
inline constexpr QRgb kSwitchDisabledTrack = 0x1F000000;
// An unticked radio button's ring: black at 54 % over white, opaque so that its edges do not
// darken where they meet.
inline constexpr QRgb kRadioOff = 0xFF757575;
// Scroll bar handles, at rest and under the pointer.
inline constexpr QRgb kScrollHandle = 0x66111111;
inline constexpr QRgb kScrollHandleHover = 0x99111111;

inline QColor color(QRgb argb)
{
    return QColor::fromRgba(argb);
}

// "#AARRGGBB" is not what style sheets read; rgba() is.
QString css(QRgb argb);

}  // namespace tessaly::palette
