// File: platform/automation/automation_win.cpp
//
// The object layer on Windows: COM automation. A class-identifier text names a COM class; its
// object is made with CoCreateInstance and put into the running state with OleRun. A member is
// looked up by name in the type information that the object's IDispatch interface provides, as
// the kind asked for, and invoked through IDispatch::Invoke. Texts cross as BSTRs; results other
// than texts and objects are converted to text by the system (VariantChangeType). Every failure
// gives the empty result; nothing here throws except std::bad_alloc, which the common operations
// catch.
//
// COM must be initialised on the calling thread (the run time does so at start-up); without it
// every object creation fails.

#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/automation/automation_internal.h"

namespace automation {
namespace {

// Inherited interfaces searched for a member, at most this deep.
constexpr int kMaxInheritance = 16;

// One counted reference to a COM interface, released when it goes.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { Reset(); }

  void Reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  // The storage for a function that hands out a new reference.
  T** Put() {
    Reset();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  [[nodiscard]] T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// A VARIANT that is cleared when it goes.
struct Variant {
  Variant() { VariantInit(&value); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value); }
  VARIANT value;
};

// The type information's own bookkeeping, handed back when it goes.
class TypeAttr {
 public:
  explicit TypeAttr(ITypeInfo* info) : info_(info) {
    if (FAILED(info_->GetTypeAttr(&attr_))) attr_ = nullptr;
  }
  TypeAttr(const TypeAttr&) = delete;
  TypeAttr& operator=(const TypeAttr&) = delete;
  ~TypeAttr() {
    if (attr_ != nullptr) info_->ReleaseTypeAttr(attr_);
  }
  [[nodiscard]] const TYPEATTR* Get() const { return attr_; }

 private:
  ITypeInfo* info_;
  TYPEATTR* attr_ = nullptr;
};

INVOKEKIND InvokeKindOf(MemberKind kind) {
  switch (kind) {
    case MemberKind::kMethod:
      return INVOKE_FUNC;
    case MemberKind::kPropertyGet:
      return INVOKE_PROPERTYGET;
    case MemberKind::kPropertyPut:
      return INVOKE_PROPERTYPUT;
    case MemberKind::kPropertyPutRef:
      return INVOKE_PROPERTYPUTREF;
  }
  return INVOKE_FUNC;
}

WORD DispatchFlagsOf(MemberKind kind) {
  switch (kind) {
    case MemberKind::kMethod:
      return DISPATCH_METHOD;
    case MemberKind::kPropertyGet:
      return DISPATCH_PROPERTYGET;
    case MemberKind::kPropertyPut:
      return DISPATCH_PROPERTYPUT;
    case MemberKind::kPropertyPutRef:
      return DISPATCH_PROPERTYPUTREF;
  }
  return DISPATCH_METHOD;
}

// Whether `info`, or an interface it inherits from, declares the member `id` as `kind`: a function
// of that invoke kind, or a dispatch property (which reads, and writes unless it is read-only).
bool Declares(ITypeInfo* info, MEMBERID id, MemberKind kind, int depth) {
  const TypeAttr attr(info);
  if (attr.Get() == nullptr) return false;
  const INVOKEKIND wanted = InvokeKindOf(kind);
  for (UINT i = 0; i < attr.Get()->cFuncs; ++i) {
    FUNCDESC* func = nullptr;
    if (FAILED(info->GetFuncDesc(i, &func)) || func == nullptr) continue;
    const bool match = func->memid == id && func->invkind == wanted;
    info->ReleaseFuncDesc(func);
    if (match) return true;
  }
  for (UINT i = 0; i < attr.Get()->cVars; ++i) {
    VARDESC* var = nullptr;
    if (FAILED(info->GetVarDesc(i, &var)) || var == nullptr) continue;
    const bool readOnly = (var->wVarFlags & VARFLAG_FREADONLY) != 0;
    const bool match =
        var->memid == id && var->varkind == VAR_DISPATCH &&
        (kind == MemberKind::kPropertyGet || (kind == MemberKind::kPropertyPut && !readOnly));
    info->ReleaseVarDesc(var);
    if (match) return true;
  }
  if (depth >= kMaxInheritance) return false;
  for (UINT i = 0; i < attr.Get()->cImplTypes; ++i) {
    HREFTYPE ref = 0;
    ComRef<ITypeInfo> base;
    if (SUCCEEDED(info->GetRefTypeOfImplType(i, &ref)) &&
        SUCCEEDED(info->GetRefTypeInfo(ref, base.Put())) && base &&
        Declares(base.Get(), id, kind, depth + 1)) {
      return true;
    }
  }
  return false;
}

// A COM object of the layer: holds one reference to the object's IUnknown and asks it for its
// IDispatch interface at each use.
class DispatchObject final : public Object {
 public:
  explicit DispatchObject(IUnknown* unknown) : unknown_(unknown) { unknown_->AddRef(); }
  ~DispatchObject() override { unknown_->Release(); }
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  [[nodiscard]] IUnknown* Unknown() const { return unknown_; }

  std::optional<int> FindMember(std::u16string_view name, MemberKind kind) const override {
    ComRef<IDispatch> dispatch;
    ComRef<ITypeInfo> info;
    if (FAILED(unknown_->QueryInterface(IID_IDispatch, dispatch.PutVoid())) || !dispatch ||
        FAILED(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) || !info) {
      return std::nullopt;
    }
    std::u16string copy(name);  // GetIDsOfNames wants a writable, terminated string
    LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(copy.data())};
    MEMBERID id = MEMBERID_NIL;
    if (FAILED(info->GetIDsOfNames(names, 1, &id)) || !Declares(info.Get(), id, kind, 0)) {
      return std::nullopt;
    }
    return static_cast<int>(id);
  }

  bool Invoke(int id, MemberKind kind, const std::vector<Value>& args, Value* result) override;

 private:
  IUnknown* unknown_;
};

// Fills `out` with `value` as an argument; false when it cannot be passed.
bool ToVariant(const Value& value, VARIANT* out) {
  if (std::holds_alternative<std::monostate>(value)) {
    V_VT(out) = VT_ERROR;
    V_ERROR(out) = DISP_E_PARAMNOTFOUND;  // an argument left out
    return true;
  }
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    BSTR string = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()),
                                    static_cast<UINT>(text->size()));
    if (string == nullptr) return false;
    V_VT(out) = VT_BSTR;
    V_BSTR(out) = string;
    return true;
  }
  const auto* object = dynamic_cast<const DispatchObject*>(std::get<ObjectRef>(value).Get());
  if (object == nullptr) return false;
  IDispatch* dispatch = nullptr;
  if (FAILED(
          object->Unknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
      dispatch == nullptr) {
    return false;
  }
  V_VT(out) = VT_DISPATCH;
  V_DISPATCH(out) = dispatch;
  return true;
}

// The value that `variant` holds: a text, an object, or nothing.
Value FromVariant(const VARIANT& variant) {
  Variant plain;
  if (FAILED(VariantCopyInd(&plain.value, const_cast<VARIANT*>(&variant)))) return {};
  switch (V_VT(&plain.value)) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BSTR: {
      const BSTR string = V_BSTR(&plain.value);
      if (string == nullptr) return std::u16string();
      return std::u16string(reinterpret_cast<const char16_t*>(string), SysStringLen(string));
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* unknown =
          V_VT(&plain.value) == VT_DISPATCH ? V_DISPATCH(&plain.value) : V_UNKNOWN(&plain.value);
      if (unknown == nullptr) return {};
      return ObjectRef(new DispatchObject(unknown));
    }
    default: {
      Variant text;
      if (FAILED(VariantChangeType(&text.value, &plain.value, 0, VT_BSTR))) return {};
      return FromVariant(text.value);
    }
  }
}

bool DispatchObject::Invoke(int id, MemberKind kind, const std::vector<Value>& args,
                            Value* result) {
  *result = std::monostate{};
  ComRef<IDispatch> dispatch;
  if (FAILED(unknown_->QueryInterface(IID_IDispatch, dispatch.PutVoid())) || !dispatch) {
    return false;
  }
  // IDispatch takes the arguments last first.
  std::vector<Variant> variants(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!ToVariant(args[args.size() - 1 - i], &variants[i].value)) return false;
  }
  std::vector<VARIANTARG> values;
  values.reserve(variants.size());
  for (const Variant& v : variants) values.push_back(v.value);  // shallow: `variants` owns them

  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = kind == MemberKind::kPropertyPut || kind == MemberKind::kPropertyPutRef;
  DISPPARAMS params = {};
  params.rgvarg = values.empty() ? nullptr : values.data();
  params.cArgs = static_cast<UINT>(values.size());
  params.rgdispidNamedArgs = put ? &putId : nullptr;
  params.cNamedArgs = put ? 1 : 0;

  Variant out;
  EXCEPINFO exception = {};
  UINT badArgument = 0;
  const HRESULT hr = dispatch->Invoke(static_cast<DISPID>(id), IID_NULL, LOCALE_USER_DEFAULT,
                                      DispatchFlagsOf(kind), &params, put ? nullptr : &out.value,
                                      &exception, &badArgument);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) return false;
  *result = FromVariant(out.value);
  return true;
}

}  // namespace

namespace detail {

std::map<std::string, ClassFactory> BuiltInClasses() { return {}; }

ObjectRef CreateSystemObject(const std::string& classId) {
  const std::u16string wide(classId.begin(), classId.end());  // braces, dashes and hex digits
  CLSID clsid = {};
  if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), &clsid))) return {};
  ComRef<IUnknown> unknown;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, unknown.PutVoid())) ||
      !unknown) {
    return {};
  }
  if (FAILED(OleRun(unknown.Get()))) return {};
  return ObjectRef(new DispatchObject(unknown.Get()));
}

}  // namespace detail
}  // namespace automation
