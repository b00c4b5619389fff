#pragma once
// Reader of Delphi component streams, the form in which the ERP's desktop report designer
// stores a layout: a tree of objects, each with a class name, an object name, its published
// properties and its child objects.
//
// Both forms of the format are read:
//   - binary, starting with the signature "TPF0": each object is an optional flags byte
//     (0xF0 | inherited 1, child position 2, inline 4, followed by the position when flagged),
//     the class and object names as short strings, properties (name, then a value that starts
//     with its type byte) up to an empty name, and children up to a zero byte;
//   - text, "object Name: TClass" (or "inherited", "inline"; an optional "[n]" child
//     position), lines "Property = value", nested objects, and "end".
//
// Every kind of value is read: integers of 8, 16, 32 and 64 bits, extended (80-bit), double,
// single, currency and date numbers, short, long, wide and UTF-8 strings, identifiers,
// booleans, sets, lists, collections of items, binary data and nil. Strings come out as UTF-8:
// short and long strings are in the Windows code page the ERP ran on (1252), wide strings
// UTF-16, and the text form's "#nnn" characters are UTF-16 code units (128 to 159 read as the
// 1252 characters older writers meant by them).
//
// The input is untrusted: a truncated or corrupt stream is an EStreamError that says where it
// broke (byte offset, or line and column, and the object and property being read). Nesting and
// the number of elements are bounded, so no input makes the reader recurse without limit or
// grow far beyond its own size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace qv::report::delphi {

QV_DECLARE_EXCEPTION(EStreamError, Exception);

enum class ValueKind : uint8_t {
    Null,        // the end-of-list marker, written as Null in the text form
    Integer,     // 8, 16, 32 or 64 bits, in `integer`
    Float,       // extended or double, in `number`
    Single,      // in `number`
    Currency,    // in `number` (the stream holds it as an integer of ten-thousandths)
    Date,        // a date and time as days since 30/12/1899, in `number`
    String,      // any string kind, UTF-8 in `text`
    Identifier,  // an enumeration value, a component reference ("ppGroup1"), in `text`
    Boolean,     // in `boolean`
    Set,         // element names in `elements`
    List,        // values in `list`
    Collection,  // items in `items`
    Binary,      // bytes in `text`
    Nil,
};

struct Property;

// One item of a collection: its properties, and the order index a writer may put before it.
struct CollectionItem {
    std::optional<int64_t> order;
    std::vector<Property> properties;
};

struct Value {
    ValueKind kind = ValueKind::Null;
    int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::string text;
    std::vector<std::string> elements;
    std::vector<Value> list;
    std::vector<CollectionItem> items;

    // Integer, or a number of any float kind; nullopt for other kinds and non-finite numbers.
    std::optional<double> AsNumber() const;
    // The value as one line of text, for messages ("vtDocumentName", "[fsBold]", "12").
    std::string Describe() const;
};

struct Property {
    std::string name;  // dotted for nested objects' properties: "Font.Name"
    Value value;
};

enum class Origin : uint8_t { Object, Inherited, Inline };

struct Object {
    std::string className;
    std::string name;  // may be empty
    Origin origin = Origin::Object;
    std::optional<int64_t> childPosition;
    std::vector<Property> properties;
    std::vector<Object> children;

    // The property of that name, compared without regard to case; nullptr when it is absent.
    const Property* Find(std::string_view propertyName) const;
    // True when the class name is `cls`, without regard to case.
    bool Is(std::string_view cls) const;
};

// True when the bytes start like either form: "TPF0", or (after an optional UTF-8 byte-order
// mark and blanks) the word "object", "inherited" or "inline" followed by a blank.
bool IsComponentStream(std::string_view bytes);

// Reads the root object of a stream of either form. Bytes after the root object are ignored,
// as the format's own readers do.
Object ReadComponentStream(std::string_view bytes);
Object ReadBinaryStream(std::string_view bytes);
Object ReadTextStream(std::string_view text);

}  // namespace qv::report::delphi
