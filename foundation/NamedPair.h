/*
 * Holds a key and a value as public text fields, with accessors that return references to them and
 * setters that replace them; the default constructor leaves both default-constructed.
 */
#pragma once

#include "CVLString.h"

// A key and its value, both text.
class NamedPair
{
public:
    NamedPair() = default;
    NamedPair(const CVLString& key, const CVLString& value);

    const CVLString& GetKey() const { return m_Key; }
    const CVLString& GetValue() const { return m_Value; }
    void SetKey(const CVLString& key) { m_Key = key; }
    void SetValue(const CVLString& value) { m_Value = value; }

    // The fields are public, so other code can assign or move into them without going through the
    // setters.
    CVLString m_Key;
    CVLString m_Value;
};
