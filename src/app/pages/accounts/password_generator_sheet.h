#pragma once

#include <array>
#include <optional>

#include <QDialog>
#include <qcorotask.h>

class QLabel;
class QSlider;

namespace tessaly {

// Four secrets at once for one length: with special characters, letters and digits only, a
// six-digit PIN and a passphrase. A tap on a row closes the sheet with its value and copies it
// as sensitive data; closing it otherwise gives nothing and copies nothing.
class PasswordGeneratorSheet : public QDialog {
    Q_OBJECT
public:
    explicit PasswordGeneratorSheet(QWidget* context);

    int length() const { return m_length; }
    // Rows: 0 with special characters, 1 without, 2 PIN, 3 passphrase.
    QString value(int row) const { return m_values[static_cast<std::size_t>(row)]; }
    QString chosen() const { return m_chosen; }

    void setLength(int length);
    void regenerate();
    void choose(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showValues();

    int m_length;
    std::array<QString, 4> m_values;
    std::array<QLabel*, 4> m_labels{};
    QLabel* m_lengthLabel;
    QSlider* m_slider;
    QString m_chosen;
};

// Opens the generator over the context's window; the chosen text, or nothing.
QCoro::Task<std::optional<QString>> showPasswordGeneratorBottomSheet(QWidget* context);

}  // namespace tessaly
