#pragma once

#include <string>
#include <utility>

namespace tessaly {

// What the payment list shows of one card or bank account. A view equals only itself.
class PaymentElement {
public:
    virtual ~PaymentElement() = default;
    PaymentElement& operator=(const PaymentElement&) = delete;

    const std::string& id() const noexcept { return m_id; }

    virtual std::string toString() const = 0;

protected:
    explicit PaymentElement(std::string id) : m_id(std::move(id)) {}
    PaymentElement(const PaymentElement&) = default;
    PaymentElement(PaymentElement&&) = default;

private:
    std::string m_id;
};

}  // namespace tessaly
