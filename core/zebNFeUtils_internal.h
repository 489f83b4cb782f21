#pragma once
// Helpers shared by the parts of zebNFeUtils and by the units that reach the server as they
// do (the event and CL-e XML helpers, the print data); not part of the public interface.
#include <string>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "platform/objects/zebComObj.h"

namespace zeb::nfeutils {

// Runs f with a utility object of the server made for this call, inside the thread's
// apartment; the object is freed before the apartment is left.
template <class F>
auto ComGovUtils(F&& f) {
    struct TApartment {
        TApartment() { CoInitialize(); }
        ~TApartment() { CoUninitialize(); }
    } apartment;
    TzebGovUtils utils;
    return f(utils);
}

// Keeps the document of a text parsed in the utility object while it lives, so that every
// query on that text parses it once; dropped when it goes out of scope, whatever the way out.
class TRegistroXPath {
public:
    TRegistroXPath(TzebGovUtils& aUtils, std::string aXml) : fUtils(aUtils), fXml(std::move(aXml)) {
        fUtils.PreAddXPathCache(fXml);
    }
    ~TRegistroXPath() {
        try {
            fUtils.RemovePreAddedXPathCache(fXml);
        } catch (...) {  // never replaces the failure that is leaving
        }
    }
    TRegistroXPath(const TRegistroXPath&) = delete;
    TRegistroXPath& operator=(const TRegistroXPath&) = delete;

private:
    TzebGovUtils& fUtils;
    std::string fXml;
};

// Runs f; an exception it raises is replaced by E(prefix + its message, dir).
template <class E, class F>
auto Rewrap(const std::string& prefix, const std::string& dir, F&& f) -> decltype(f()) {
    std::string motivo;
    try {
        return f();
    } catch (const Exception& e) {
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    throw E(prefix + motivo, dir);
}

// The first start tag of the element (a ">" inside a quoted value does not end it),
// written as an empty element "<name .../>"; "" when there is none.
std::string StartTagAsElement(const std::string& aXml, const std::string& aName);

// The Id attribute of the text's first infNFe start tag, read as XML: any attribute order,
// either quote, blanks around "=", entities resolved. "" when there is none or the tag
// is not well-formed.
std::string IdInfNFe(const std::string& aXml);

// Whether the text parses as a 64-bit integer.
bool IsInt64(const std::string& s);

// The aIndex-th text of a selection (0 first); "" past either end. Batches are selected once
// and walked through this, never selected again per index.
inline std::string Item(const std::vector<std::string>& aLista, int aIndex) {
    return aIndex >= 0 && aIndex < static_cast<int>(aLista.size()) ? aLista[aIndex] : "";
}

}  // namespace zeb::nfeutils
