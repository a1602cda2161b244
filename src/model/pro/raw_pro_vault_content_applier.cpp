// RawProVaultContent::applyEvent: how each event kind changes a professional vault.

#include <algorithm>

#include "core/error_reporter_interface.h"
#include "model/events/event_markers.h"
#include "model/events/tessaly_event.h"
#include "model/pro/element_event_applier.h"
#include "model/pro/element_index.h"
#include "model/pro/raw_pro_vault_content.h"

namespace tessaly {

namespace {

using namespace content_rules;

// Used both in the rules given to the base class and by the two trash overrides below, so that
// these refusals read the same.
constexpr const char* kNoSharedVaultEvent = "No shared vault event on a pro vault";

constexpr ApplierRules kVaultRules = {
    .permanentDeletionPurgesLive = false,
    // The same edit replayed once more adds nothing.
    .passwordEditSkipsRecordedEntry = true,
    .trustedContact = "No trusted contact on a pro vault",
    .addDevice = "Cannot add a device on a pro vault",
    .removeDevice = "Cannot remove a device on a pro vault",
    .updateMasterPassword = "Cannot update master password on a pro vault",
    .generatePasswordBackupKey = "Cannot generate password backup key on a pro vault",
    .sharedVaultAdministration = kNoSharedVaultEvent,
};

// Callers pass fixed words and identifiers only; names, numbers and other values of an element
// must stay out of these texts.
void log(const std::string& text)
{
    errorReporter().addLog("RawProVaultContent.applyEvent: " + text);
}

}  // namespace

// One count per thread, so runs on different threads do not mix their figures. It is returned by
// reference, starts at 0 and is not reset between events here.
std::size_t& content_rules::elementsExamined()
{
    thread_local std::size_t examined = 0;
    return examined;
}

// Adds what only a professional vault has: payment elements, the placement of shared vaults and
// the upkeep of the identifier counter. Other elements are handled by ElementEventApplier, which
// calls back into r and created.
template <>
struct ContentEventRun<RawProVaultContent>::Applier final : public ElementEventApplier<RawProVaultContent> {
public:
    // The content and the map of identifiers are used by reference for the whole run, so both must
    // outlive the applier.
    Applier(RawProVaultContent& content, const RemappedIds& remappedIds)
        : ElementEventApplier(content, kVaultRules),
          m_ibans(content.ibanList),
          m_creditCards(content.creditCardList),
          m_remappedIds(remappedIds)
    {
    }

    void apply(const TessalyEvent& event)
    {
        // Goes first so that an event refused with an exception leaves the counter untouched.
        ElementEventApplier::apply(event);
        // A creation made on top of another content (restored at unlock, queued while a newer
        // copy came in) may stand above the counter: its identifier must never be handed out
        // again.
        if (const CreationEvent* creation = event.getIf<CreationEvent>()) {
            // Works on the remapped identifier, the one the element is stored under. With the
            // counter at 40, a creation stored as "57" lifts it to 57 and the next new element
            // gets "58"; one stored as "12" leaves it at 40. A text that is no integer is passed
            // over.
            if (const auto index = parseElementIndex(r(creation->elId()))) {
                c.lastElementIndex = std::max(c.lastElementIndex, *index);
            }
        }
    }

    // --- IBANs and credit cards: no trash -------------------------------------------------

    void createIban(Text elId, Text ibanTitle, Text ibanNumber, Text bic, Text holderName) override
    {
        create(m_ibans, IbanDTO{r(elId), ibanTitle, ibanNumber, bic, holderName});
    }
    // Reading a document repairs duplicate identifiers of secure codes and accounts only, so
    // several IBANs may share one; all of them go.
    void deleteIban(Text elId) override { m_ibans.removeAll(r(elId)); }
    void editIbanTitle(Text elId, Text ibanTitle, Date) override
    {
        // This edit and those below reach every record with the identifier, and none when it is
        // absent. The date of the edit is not used.
        m_ibans.forEach(r(elId), [&](IbanDTO& iban) { iban.ibanTitle = ibanTitle; });
    }
    void editIbanNumber(Text elId, Text ibanNumber, Date) override
    {
        m_ibans.forEach(r(elId), [&](IbanDTO& iban) { iban.ibanNumber = ibanNumber; });
    }
    void editIbanBic(Text elId, Text bic, Date) override
    {
        m_ibans.forEach(r(elId), [&](IbanDTO& iban) { iban.bic = bic; });
    }
    void editIbanHolderName(Text elId, Text holderName, Date) override
    {
        m_ibans.forEach(r(elId), [&](IbanDTO& iban) { iban.holderName = holderName; });
    }
    void createCreditCard(Text elId, Text cardTitle, Text cardNumber, Text nameOnCard,
                          Date expiryDate, Text postalCode, OptionalText cvv) override
    {
        // The values are matched by position, so their order must follow the fields of
        // CreditCardDTO; several neighbours are texts and would compile if swapped.
        create(m_creditCards, CreditCardDTO{r(elId), cardTitle, cardNumber, nameOnCard,
                                               expiryDate, postalCode, cvv});
    }
    void deleteCreditCard(Text elId) override { m_creditCards.removeAll(r(elId)); }
    void editCreditCardTitle(Text elId, Text cardTitle, Date) override
    {
        m_creditCards.forEach(r(elId), [&](CreditCardDTO& card) { card.cardTitle = cardTitle; });
    }
    void editCreditCardNumber(Text elId, Text cardNumber, Date) override
    {
        m_creditCards.forEach(r(elId), [&](CreditCardDTO& card) { card.cardNumber = cardNumber; });
    }
    void editCreditCardNameOnCard(Text elId, Text nameOnCard, Date) override
    {
        m_creditCards.forEach(r(elId), [&](CreditCardDTO& card) { card.nameOnCard = nameOnCard; });
    }
    // The first date is the card's expiry, the second, unused one comes with the edit. Both have
    // the same type, so a mix-up would go unnoticed by the compiler.
    void editCreditCardExpiryDate(Text elId, Date expiryDate, Date) override
    {
        m_creditCards.forEach(r(elId), [&](CreditCardDTO& card) { card.expiryDate = expiryDate; });
    }
    void editCreditCardCvv(Text elId, Date, OptionalText cvv) override
    {
        // An empty optional is stored as it is and so clears the code.
        m_creditCards.forEach(r(elId), [&](CreditCardDTO& card) { card.cvv = cvv; });
    }
    void editCreditCardPostalCode(Text elId, Text postalCode, Date) override
    {
        m_creditCards.forEach(r(elId), [&](CreditCardDTO& card) { card.postalCode = postalCode; });
    }

    // --- Shared vaults --------------------------------------------------------------------

    void moveSharedVaultIntoFolder(Text sharedVaultId, Text elId) override
    {
        // The destination may be a folder created in the same queue and replayed under a new
        // identifier, as for the parent of any other event.
        if (!c.sharedVaultParentMap) {
            // A document without this key is read with an empty optional, so the first placement
            // has to create the map.
            c.sharedVaultParentMap.emplace();
        }
        // Only the folder is remapped. The shared vault goes by its server identifier, which is
        // not drawn from this vault's counter.
        setIn(*c.sharedVaultParentMap, sharedVaultId, r(elId));
    }
    // Trashing a shared vault is recorded in that vault's own content, as its deletedAt, and not
    // here.
    void putSharedVaultInTrash(Text, Date) override { refuse(kNoSharedVaultEvent); }
    void restoreSharedVaultFromTrash(Text, Text) override { refuse(kNoSharedVaultEvent); }

    void unknownEvent(const boost::json::object&) override { log("unknownEvent encountered"); }

protected:
    std::string r(const std::string& id) const override { return remappedId(m_remappedIds, id); }

    // By identifier only: an element's name is the user's data.
    void created(EventKind kind, const std::string& id, bool applied) override
    {
        // Account creations are logged whether applied or skipped, the other creations only when
        // skipped.
        if (kind == EventKind::createInternetAccount) {
            log(applied ? "createInternetAccount applied with id " + id
                        : "createInternetAccount skipped because element with id " + id +
                              " already exists");
        } else if (!applied) {
            log("createSecureCode skipped because element with id " + id + " already exists");
        }
    }

private:
    // These two lists have their handling here and not in the base class because a shared vault
    // refuses their elements.
    IndexedList<IbanDTO> m_ibans;
    IndexedList<CreditCardDTO> m_creditCards;
    const RemappedIds& m_remappedIds;
};

// Must come after the specialization of Applier above, which is defined only in this source.
template class ContentEventRun<RawProVaultContent>;

void RawProVaultContent::applyEvent(const TessalyEvent& event, const RemappedIds& remappedIds)
{
    EventRun(*this, remappedIds).apply(event);
}

}  // namespace tessaly
