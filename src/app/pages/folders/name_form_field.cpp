/*
 * Builds the text field that the folder dialogs use for names, with its validator and input
 * settings gathered in one options object before the field is created.
 */
#include "app/pages/folders/name_form_field.h"

#include <QCoreApplication>

#include "ui/widgets/inputs/freeze_safe_text_field.h"

namespace tessaly {

namespace {

// Exists only to give tr() the context "FolderNameField", under which the translations are looked
// up.
class NameFieldTexts {
    Q_DECLARE_TR_FUNCTIONS(FolderNameField)
};

}  // namespace

FreezeSafeTextFormField* requiredNameField(const QString& label, const QString& objectName, bool quiet)
{
    FreezeSafeTextFormField::Options options;
    options.label = label;
    options.autofocus = false;
    options.spellCheck = false;
    if (quiet) {
        options.autocorrect = false;
        options.suggestions = false;
        options.personalisedLearning = false;
    }
    options.capitalization = FreezeSafeTextFormField::Capitalization::sentences;
    // The message is translated when validation runs, not when the field is built, so it follows
    // the language in force at that moment.
    options.validator = [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty()) return NameFieldTexts::tr("This field is required");
        return std::nullopt;
    };
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(objectName);
    field->lineEdit()->setAccessibleName(label);
    return field;
}

}  // namespace tessaly
