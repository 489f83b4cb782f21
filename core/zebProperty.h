#pragma once
// Published properties of settings objects: a field, its getter Name() and its setter
// SetName(value); the virtual form names its accessors GetName/SetName so that a
// descendant may keep the value elsewhere.

#define ZEB_PROPERTY(Type, Name, Default)                                                  \
public:                                                                                    \
    const Type& Name() const { return f##Name; }                                           \
    void Set##Name(const Type& value) { f##Name = value; }                                 \
                                                                                           \
private:                                                                                   \
    Type f##Name = Default;

#define ZEB_VIRTUAL_PROPERTY(Type, Name, Default)                                          \
public:                                                                                    \
    virtual Type Get##Name() const { return f##Name; }                                     \
    virtual void Set##Name(const Type& value) { f##Name = value; }                         \
                                                                                           \
private:                                                                                   \
    Type f##Name = Default;
