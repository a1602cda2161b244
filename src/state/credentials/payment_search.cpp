/*
 * Filters two typed source lists by one query into a single list of shared pointers. The notifier
 * gets the recompute function together with the indexes of the values that function reads.
 */
#include "state/credentials/payment_search.h"

#include <string>

#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "state/text/lower_case.h"

namespace tessaly {
namespace {

template <class View, class Title>
void appendMatching(const ViewList<View>& views, const std::string& query, Title title,
                    ViewList<PaymentElement>& result)
{
    for (const auto& view : views) {
        // The query must arrive lower-cased, since only the title is lowered here: "visa" is found
        // in "My Visa", "Visa" would not be.
        if (query.empty() || lowerCase(title(*view)).find(query) != std::string::npos) {
            result.push_back(view);
        }
    }
}

}  // namespace

CascadeValueNotifier<SharedViewList<PaymentElement>>& filteredPaymentListState()
{
    // A further value read in the lambda needs its index in the list below, or its changes would
    // not trigger a recomputation. The starting value is an empty list, not null.
    static auto* value = new CascadeValueNotifier<SharedViewList<PaymentElement>>(
        [] {
            const std::string query = lowerCase(paymentSearchQueryState().value());
            auto result = std::make_shared<ViewList<PaymentElement>>();
            appendMatching(*creditCardListState().value(), query,
                           [](const CreditCardState& card) { return card.cardTitle(); }, *result);
            appendMatching(*ibanListState().value(), query,
                           [](const IbanState& iban) { return iban.ibanTitle(); }, *result);
            return SharedViewList<PaymentElement>(std::move(result));
        },
        {creditCardListState().cascadeIdx(), ibanListState().cascadeIdx(),
         paymentSearchQueryState().cascadeIdx()},
        std::make_shared<const ViewList<PaymentElement>>());
    return *value;
}

}  // namespace tessaly
