/*
 * Turns one holder's sealed shares into a JSON object, keeping the shares in their stored order.
 */
#include "model/shamir/shamir_holder_share.h"

#include <boost/json/array.hpp>

namespace tessaly {

boost::json::object ShamirHolderShare::toJson() const
{
    return {
        {"holderId", holderId},
        {"closedShares", boost::json::array(closedShares.begin(), closedShares.end())},
    };
}

}  // namespace tessaly
