// CPDator: one named setting bound to an engine variable, converted to and from text in the "C"
// locale whatever the process locale. CPIntDator binds a signed 32-bit integer, CPFloatDator a
// 32-bit float. A text that does not begin with a number leaves the variable unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "Core/ManagedObject.h"

class CPDator : public CPManagedObject {
public:
    // variable = the number at the start of the text.
    virtual void Set(const std::string& text) = 0;
    // variable += the number at the start of the text.
    virtual void Add(const std::string& text) = 0;
    // variable -= the number at the start of the text.
    virtual void Subtract(const std::string& text) = 0;
    // Whether ToString of the variable is the text, byte for byte.
    virtual bool Equals(const std::string& text) const { return ToString() == text; }
    virtual bool NotEquals(const std::string& text) const { return !Equals(text); }
    // Whether the binding takes a list of values separated by ";".
    virtual bool IsList() const = 0;
    // The variable as text.
    virtual std::string ToString() const = 0;
};

// An integer setting: reads the leading decimal integer ("12.7" gives 12, "32bit" gives 32),
// clamped to 32 bits; writes it in decimal.
class CPIntDator : public CPDator {
public:
    MANAGED_CLASS(CPIntDator, "CPDator")
    explicit CPIntDator(std::int32_t* variable) : m_variable(variable) {}

    void Set(const std::string& text) override;
    void Add(const std::string& text) override;
    void Subtract(const std::string& text) override;
    bool IsList() const override { return false; }
    std::string ToString() const override;

private:
    std::int32_t* m_variable;
};

// A float setting: reads the leading decimal floating-point number (a finite one only); writes
// it like printf "%g": "0.5", "1", "0.333333".
class CPFloatDator : public CPDator {
public:
    MANAGED_CLASS(CPFloatDator, "CPDator")
    explicit CPFloatDator(float* variable) : m_variable(variable) {}

    void Set(const std::string& text) override;
    void Add(const std::string& text) override;
    void Subtract(const std::string& text) override;
    bool IsList() const override { return false; }
    std::string ToString() const override;

private:
    float* m_variable;
};
