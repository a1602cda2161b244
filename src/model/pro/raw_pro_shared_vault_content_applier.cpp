// RawProSharedVaultContent::applyEvent: how each event kind changes a professional shared vault.

#include "model/elements/element_id.h"
#include "model/events/tessaly_event.h"
#include "model/pro/element_event_applier.h"
#include "model/pro/raw_pro_shared_vault_content.h"

namespace tessaly {

namespace {

using namespace content_rules;

constexpr const char* kNoCreditCard = "No credit card on a shared vault";
constexpr const char* kNoIban = "No iban on a shared vault";

// Both flags are the reverse of those the professional vault's applier passes, so a change to the
// code the two appliers share has to be checked under both settings. The texts go to the base
// class with the flags.
constexpr ApplierRules kSharedVaultRules = {
    .permanentDeletionPurgesLive = true,
    .passwordEditSkipsRecordedEntry = false,
    .trustedContact = "No trusted contact on a shared vault",
    .addDevice = "Cannot add a device on a shared vault",
    .removeDevice = "Cannot remove a device on a shared vault",
    .updateMasterPassword = "Cannot update master password on a shared vault",
    .generatePasswordBackupKey = "Cannot generate password backup key on a shared vault",
    .sharedVaultAdministration = "No shared vault event on a shared vault",
};

}  // namespace

// Handles the kinds whose outcome is particular to a shared vault; the other elements are left to
// ElementEventApplier. This specialization has to stand before the explicit instantiation further
// down, which needs it complete.
template <>
struct ContentEventRun<RawProSharedVaultContent>::Applier final : public ElementEventApplier<RawProSharedVaultContent> {
public:
    // Only a reference to the map is kept, so the map must outlive the applier.
    Applier(RawProSharedVaultContent& content, const RemappedIds& remappedIds)
        : ElementEventApplier(content, kSharedVaultRules), m_remappedIds(remappedIds)
    {
    }

    // --- The shared vault itself ----------------------------------------------------------

    void putSharedVaultInTrash(Text, Date deletedAt) override { c.deletedAt = deletedAt; }
    // Both identifiers are ignored, as in the trashing above: this content is the shared vault, so
    // there is nothing to look up. Restoring a vault that is not in the trash leaves deletedAt
    // empty as it was.
    void restoreSharedVaultFromTrash(Text, Text) override { c.deletedAt.reset(); }
    void moveSharedVaultIntoFolder(Text, Text) override
    {
        refuse("Cannot move a shared vault inside a shared vault");
    }
    // Changes nothing and leaves no log line, whereas the professional vault logs the same case.
    void unknownEvent(const boost::json::object&) override {}

    // --- No payment element in a shared vault ---------------------------------------------

    void createIban(Text, Text, Text, Text, Text) override { refuse(kNoIban); }
    void deleteIban(Text) override { refuse(kNoIban); }
    void editIbanTitle(Text, Text, Date) override { refuse(kNoIban); }
    void editIbanNumber(Text, Text, Date) override { refuse(kNoIban); }
    void editIbanBic(Text, Text, Date) override { refuse(kNoIban); }
    void editIbanHolderName(Text, Text, Date) override { refuse(kNoIban); }
    void createCreditCard(Text, Text, Text, Text, Date, Text, OptionalText) override
    {
        refuse(kNoCreditCard);
    }
    void deleteCreditCard(Text) override { refuse(kNoCreditCard); }
    void editCreditCardTitle(Text, Text, Date) override { refuse(kNoCreditCard); }
    void editCreditCardNumber(Text, Text, Date) override { refuse(kNoCreditCard); }
    void editCreditCardNameOnCard(Text, Text, Date) override { refuse(kNoCreditCard); }
    void editCreditCardExpiryDate(Text, Date, Date) override { refuse(kNoCreditCard); }
    void editCreditCardCvv(Text, Date, OptionalText) override { refuse(kNoCreditCard); }
    void editCreditCardPostalCode(Text, Text, Date) override { refuse(kNoCreditCard); }

protected:
    // Events may name elements with the "sv<id>/" prefix the state shows them under.
    std::string r(const std::string& id) const override
    {
        // The vault prefix is dealt with before the lookup, so the keys of the map must be element
        // identifiers in the form elementIDInSharedVault returns.
        return remappedId(m_remappedIds, ElementIDX::elementIDInSharedVault(id));
    }

private:
    const RemappedIds& m_remappedIds;
};

template class ContentEventRun<RawProSharedVaultContent>;

void RawProSharedVaultContent::applyEvent(const TessalyEvent& event, const RemappedIds& remappedIds)
{
    // The run serves this one event and ends with the statement, so nothing is carried over to the
    // next call.
    EventRun(*this, remappedIds).apply(event);
}

}  // namespace tessaly
