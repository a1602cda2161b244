#pragma once

#include <memory>
#include <vector>

#include "model/views/payment_element.h"
#include "state/credentials/view_list.h"
#include "state/engine/cascade_value_notifier.h"

namespace tessaly {

// Derived from creditCardListState, ibanListState and paymentSearchQueryState: the cards, then
// the bank accounts, whose title holds the query, both lower-cased; all of them for an empty
// query. A new list at each recomputation.
CascadeValueNotifier<SharedViewList<PaymentElement>>& filteredPaymentListState();

}  // namespace tessaly
