#pragma once
// Text helpers of the server's utility object: escaping, accents, fill, splitting,
// key=value parameters, CPF/CNPJ check digits and XML Schema date-times.
#include <string>

#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebDateUtils.h"

namespace zeb::velkor {

// The special characters of the document's texts and attribute values written as
// entities; its markup (tags, comments, CDATA, processing instructions) stays markup.
// Idempotent: existing entity and numeric character references are kept, non-ASCII
// letters stay as they are.
std::string Escape(const std::string& aXml);
// Predefined entities and numeric character references turned into characters, in one
// pass ("&amp;lt;" gives "&lt;").
std::string Unescape(const std::string& aXml);
// Every "&" written as "&amp;".
std::string ReplaceAmpersandToEntity(const std::string& aValue);
// The text without a leading UTF-8 byte-order mark.
std::string RemoveBOM(const std::string& aXml);
// Accented Latin letters (and º ª) replaced by their plain forms.
std::string RemoveAccents(const std::string& aText);
// The same, only for the characters listed in aCharacters.
std::string DynamicRemoveAccents(const std::string& aText, const std::string& aCharacters);
// aText left-filled with "0" to aLength characters; a longer text is returned unchanged.
std::string Czro(const std::string& aText, int aLength);
// The parts of the text between the occurrences of the delimiter (empty parts kept); an
// empty text gives an empty list.
TStringList ParseString(const std::string& aDelimitedText, const std::string& aDelimiter);
// The value of the first line whose key (the text before the first "=", blanks trimmed,
// compared without regard to letter case) is exactly aParamName; "" when there is none.
std::string GetValueParam(const std::string& aParams, const std::string& aParamName);
// Check digits of an 11-digit CPF and a 14-digit CNPJ; the text is taken as given.
bool ValidateCPF(const std::string& aCPF);
bool ValidateCNPJ(const std::string& aCNPJ);
// An XML Schema date or date-time: the wall-clock time as written (an offset is not
// applied). Raises EServerError for a text that is not one.
TDateTime XsdDateTimeToDateTime(const std::string& aXsdDateTime);

}  // namespace zeb::velkor
