// The connector creation page in a professional vault: requested e-mail fields start with the
// user's professional address.
#include "app/pages/connectors/connector_account_pages.h"
#include "pro_pages_fixture.h"
#include "state/vaults/current_vault.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"

namespace tessaly::testing {
namespace {

using ConnectorCreationProPageTest = ProPagesTest;

// Field names are numbered in the order of the request: 0 and 2 are e-mails and hold the address,
// while 1 is a last name and stays empty.
TEST_F(ConnectorCreationProPageTest, EveryRequestedEmailStartsWithTheProfessionalAddress)
{
    // The vault is made current before the page opens, since the address expected in the fields is
    // that of its user.
    setCurrentVault(alice->description().index(), true);
    openConnectorAccountCreation("https://shop.example.com/connect", "b1",
                                 {{RequestableField::email, "Work mail", true},
                                  {RequestableField::lastname, "Name", std::nullopt},
                                  {RequestableField::email, "Other mail", std::nullopt}});
    ASSERT_EQ(topPage(), QStringLiteral("createConnectorAccountPage"));
    const QString address = QString::fromStdString(alice->description().email());
    // With an empty address, the comparisons below would also pass on fields that were never
    // filled.
    ASSERT_FALSE(address.isEmpty());
    QWidget* page = navigator().top();
    EXPECT_EQ(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorField_0"))->text(), address);
    EXPECT_TRUE(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorField_1"))->text().isEmpty());
    EXPECT_EQ(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorField_2"))->text(), address);
    EXPECT_EQ(page->findChild<FreezeSafeTextFormField*>(QStringLiteral("connectorTitleField"))->text(),
              QStringLiteral("shop.example.com"));
}

}  // namespace
}  // namespace tessaly::testing
