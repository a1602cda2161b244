#pragma once

#include <QLabel>

namespace tessaly {

// "Version " and the version kept at start-up; white on a dark background.
class Version : public QLabel {
    Q_OBJECT
public:
    explicit Version(bool onDarkBackground, QWidget* parent = nullptr);
};

// Open the terms of use and the privacy policy of the loaded language in the external browser,
// without waiting.
void openTOS();
void openPrivacyPolicy();

}  // namespace tessaly
