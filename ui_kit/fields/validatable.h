#pragma once

class QWidget;

namespace uikit {

// Something a Form can validate.
class Validatable {
public:
    virtual ~Validatable() = default;
    // Shows the error (if any) and tells whether the value is acceptable.
    virtual bool validate() = 0;
    // The widget to focus when it is the first invalid one.
    virtual QWidget *focusTarget() = 0;
};

} // namespace uikit
