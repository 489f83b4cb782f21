#pragma once
// Shared pieces of the main component's tests: a base directory of its own per test, and
// fakes of the server's main and utility objects that record every setting pushed into them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binding/BindingFakeServerTest.h"
#include "core/zebNFe.h"
#include "platform/runtime/zebFileUtils.h"
#include "tests/core/NFeUtilsTest.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

// Every test runs with its own base directory (the executable's directory of the design).
class NFeComponentTest : public ::testing::Test {
protected:
    void SetUp() override { SetApplicationDir(fBase.Path()); }
    void TearDown() override { SetApplicationDir(""); }
    std::string Base() const { return fBase.Path(); }

    TTempDir fBase{"nfecomp"};
};

// ---- recording fakes ------------------------------------------------------------------------
using TRegistro = std::vector<std::string>;

inline std::string Texto(const std::string& v) { return v; }
inline std::string Texto(int v) { return std::to_string(v); }
inline std::string Texto(bool v) { return v ? "1" : "0"; }

#define ZEB_REC_OP(R, Name, Params, Args) \
    R Name Params override { velkor::NotSupported(#Name); }
#define ZEB_REC_OUT(R, Name, Params, Args, Out) ZEB_REC_OP(R, Name, Params, Args)
#define ZEB_REC_RW(T, Name)                                                  \
    T Name() override { return f##Name; }                                    \
    void Set##Name(TArg<T> v) override {                                     \
        fRegistro.push_back(fPrefixo + #Name + "=" + Texto(v));              \
        f##Name = v;                                                         \
    }                                                                        \
    T f##Name{};
#define ZEB_REC_RO(T, Name) \
    T Name() override { return {}; }

// A settings object of the server that records "Prefix.Name=value" for every setting.
#define ZEB_RECORDING_SETTINGS(Class, Intf, TABLE)                           \
    class Class : public Intf {                                              \
    public:                                                                  \
        Class(TRegistro& r, std::string prefixo)                             \
            : fRegistro(r), fPrefixo(std::move(prefixo)) {}                  \
        TABLE(ZEB_REC_OP, ZEB_REC_OUT, ZEB_REC_RW, ZEB_REC_RO)               \
    private:                                                                 \
        TRegistro& fRegistro;                                                \
        std::string fPrefixo;                                                \
    };

ZEB_RECORDING_SETTINGS(TRecSigner, ISignerSettings, ZEB_ISIGNERSETTINGS_MEMBERS)
ZEB_RECORDING_SETTINGS(TRecHttp, IHttpSettings, ZEB_IHTTPSETTINGS_MEMBERS)
ZEB_RECORDING_SETTINGS(TRecEmail, IEmailSettings, ZEB_IEMAILSETTINGS_MEMBERS)

// The main object: records its settings, its own pushes and certificate checks.
class TRecVelkor : public TFakeVelkor {
public:
    explicit TRecVelkor(TRegistro& r) : fRegistro(r) {}
    std::shared_ptr<ISignerSettings> SignerSettings() override { return fSigner; }
    std::shared_ptr<IHttpSettings> HttpSettings() override { return fHttp; }
    std::shared_ptr<IEmailSettings> EmailSettings() override { return fEmail; }
    void SetDiagnosticMode(bool v) override { fRegistro.push_back("DiagnosticMode=" + Texto(v)); }
    std::string Configure(WStr aName, WStr aValue) override {
        fRegistro.push_back("Configure " + aName + "=" + aValue);
        return aValue;
    }
    void CheckCertificate() override { fRegistro.push_back("CheckCertificate"); }

private:
    TRegistro& fRegistro;
    std::shared_ptr<TRecSigner> fSigner = std::make_shared<TRecSigner>(fRegistro, "Signer.");
    std::shared_ptr<TRecHttp> fHttp = std::make_shared<TRecHttp>(fRegistro, "Http.");
    std::shared_ptr<TRecEmail> fEmail = std::make_shared<TRecEmail>(fRegistro, "Email.");
};

// The utility object: records the log switch; the special folder is a folder of the test.
class TRecGovUtils : public TFakeGovUtils {
public:
    TRecGovUtils(TRegistro& r, std::string temp) : fRegistro(r), fTemp(std::move(temp)) {}
    bool SaveLogToFile() override { return fSave; }
    void SetSaveLogToFile(bool v) override {
        fRegistro.push_back("Utils.SaveLogToFile=" + Texto(v));
        fSave = v;
    }
    std::string GetSpecialDirectories(int) override { return fTemp; }

private:
    TRegistro& fRegistro;
    std::string fTemp;
    bool fSave = false;
};

// Both fakes registered under the server's class ids while the object lives.
class TServidorGravador {
public:
    explicit TServidorGravador(const std::string& temp = "")
        : fVelkor(CLASS_zebVelkor,
                  [this] { return TInterfacePtr(std::make_shared<TRecVelkor>(Registro)); }),
          fUtils(CLASS_zebGovUtils, [this, temp] {
              return TInterfacePtr(std::make_shared<TRecGovUtils>(Registro, temp));
          }) {}
    TRegistro Registro;

private:
    TScopedClass fVelkor;
    TScopedClass fUtils;
};

}  // namespace zeb::test
