#pragma once
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

// Serialized fields of components and data assets.
//
// A type lists its fields once, in a public `Serialize`:
//
//     class Cash : public Engine::Component {
//         ENGINE_COMPONENT(Cash)
//     public:
//         float interval = 2;
//         Engine::Ref<Queue> queue;
//         std::vector<Engine::Transform*> points;
//         void Serialize(Engine::FieldReader& f) {
//             Building::Serialize(f);  // the base's fields first
//             f("interval", interval)("queue", queue)("points", points);
//         }
//         ENGINE_SERIALIZED_REFERENCES  // clones point their references at the cloned objects
//     };
//
// Fields missing from the file keep the values the constructor gave them. A value of the wrong kind is
// logged as a warning naming the file, object, component and field, and the field keeps its value.
//
// Supported field types: bool, integers, float, double, std::string, enums (numbers, or names when the
// enum has ENGINE_ENUM_NAMES), Vector2/3/4, Quaternion (euler degrees), colours (Color is Vector4: a
// "#RRGGBB(AA)" text or numbers 0..1), AssetPath, IntRange, FloatRange, std::vector of any of these,
// std::map<std::string, ..> (a JSON object), std::optional (null is none), Ref<T> / T* to a GameObject or
// a component, Transform*, and nested plain structs that have their own Serialize. The JSON forms are in
// content/scenes/README.md.
//
// Declare ENGINE_ENUM_NAMES in the header beside the enum, so every file that reads the enum sees it.
namespace Engine {

class FieldReader;

// A path of an asset below the content folder (as Resources takes it). Paths that would leave the
// content folder are refused when read.
struct AssetPath {
    std::string path;
    AssetPath() = default;
    AssetPath(std::string p) : path(std::move(p)) {}
    AssetPath(const char* p) : path(p) {}
    bool empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

template <class E>
struct EnumName {
    const char* name;
    E value;
};

// Names of an enum's values for scene files and data assets; use it at namespace scope beside the enum:
//     enum class MoneyType { Coins = 0, Hearts = 1, Energy = 2, Hard = 3 };
//     ENGINE_ENUM_NAMES(MoneyType, {"Coins", MoneyType::Coins}, {"Hearts", MoneyType::Hearts}, ...)
// Files may then write the value as "Hearts" or as 1.
#define ENGINE_ENUM_NAMES(E, ...)                                                 \
    [[maybe_unused]] inline std::span<const ::Engine::EnumName<E>> EnumNames(E) { \
        static const ::Engine::EnumName<E> names[] = {__VA_ARGS__};               \
        return names;                                                             \
    }

// Inside a component class: RemapReferences through Serialize, so Instantiate'd copies refer to the
// copied objects.
#define ENGINE_SERIALIZED_REFERENCES                               \
public:                                                            \
    void RemapReferences(const ::Engine::CloneMap& map) override { \
        ::Engine::RemapFields(*this, map);                         \
    }                                                              \
                                                                   \
private:

namespace detail {
template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires(E e) {
    EnumNames(e);
};
template <class T>
concept HasSerialize = requires(T& t, FieldReader& r) {
    t.Serialize(r);
};
template <class T>
concept HasStaticTypeName = requires {
    T::StaticTypeName();
};

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {
    using Element = U;
};
template <class T>
struct IsStringMap : std::false_type {};
template <class U, class C, class A>
struct IsStringMap<std::map<std::string, U, C, A>> : std::true_type {
    using Element = U;
};
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {
    using Element = U;
};
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};
// The object type a reference field points at.
template <class T>
struct RefTarget {
    using Type = std::remove_cv_t<std::remove_pointer_t<T>>;
};
template <class U>
struct RefTarget<Ref<U>> {
    using Type = U;
};
template <class T>
struct IsFloatVec : std::false_type {};
template <glm::length_t N, glm::qualifier Q>
struct IsFloatVec<glm::vec<N, float, Q>> : std::true_type {
    static constexpr int size = N;
};
template <class T>
inline constexpr bool IsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
template <class>
inline constexpr bool AlwaysFalse = false;

// Receives the references met while reading; the scene builder resolves them once every object exists.
class ReferenceSink {
public:
    virtual ~ReferenceSink() = default;
    // `where` is the field for messages ("file: object 'A', component 'B', field 'c'"); `assign` gets the
    // object the description `desc` names and returns a problem, or an empty text when it took it. `key` is
    // the address of the top-level field the reference lies in.
    virtual void Defer(const nlohmann::json& desc, std::string where,
                       std::function<std::string(GameObject*)> assign, const void* key) = 0;
    // The field at `key` is read again: references deferred into its old contents are dropped (they may
    // point into storage the new read replaced).
    virtual void Forget(const void* key) = 0;
};

// A short text of a JSON value for messages.
std::string Describe(const nlohmann::json& value);
// Empty when the path stays inside the content folder, else the problem.
std::string CheckAssetPath(std::string_view path);

template <class U>
std::string TypeLabel() {
    if constexpr (HasStaticTypeName<U>)
        return std::string("component '") + U::StaticTypeName() + "'";
    else
        return "component of that type";
}
}  // namespace detail

class FieldReader {
public:
    enum class Mode { Read, Remap, Write };
    // How a written reference names its object ({"ref": ..} or {"path": ..}, or null).
    using ReferenceNamer = std::function<nlohmann::json(const GameObject*)>;

    // Reads from `fields` (a JSON object). Messages start with `context`, e.g.
    // "scenes/World.json: object 'World/Cash', component 'Cash'". References go to `refs`; without one
    // they are refused with a warning (data assets).
    FieldReader(const nlohmann::json& fields, std::string context, detail::ReferenceSink* refs = nullptr,
                std::string prefix = "");
    // Points references into a cloned hierarchy at the clones.
    explicit FieldReader(const CloneMap& map);
    // Writes the fields into `out` (a JSON object), references through `namer` (null without one).
    FieldReader(nlohmann::json& out, ReferenceNamer namer);

    Mode mode() const { return mode_; }
    bool reading() const { return mode_ == Mode::Read; }
    bool writing() const { return mode_ == Mode::Write; }

    template <class T>
    FieldReader& Field(std::string_view name, T& value);
    template <class T>
    FieldReader& operator()(std::string_view name, T& value) {
        return Field(name, value);
    }

    // The raw JSON of a field (nullptr when absent, or when remapping), counted as read: for fields with
    // a format of their own.
    const nlohmann::json* Raw(std::string_view name);
    bool Has(std::string_view name) const;
    // A warning with the reader's context and the field's name.
    void Warn(std::string_view field, std::string_view problem) const;
    // Warns about every field of the JSON that no Field() or Raw() asked for. Loaders call it after
    // Serialize.
    void ReportUnknownFields() const;
    const std::string& context() const { return context_; }

private:
    template <class T>
    bool Read(const nlohmann::json& j, T& out, const std::string& where);
    template <class T>
    void Remap(T& value);
    template <class T>
    nlohmann::json Write(T& value);
    static nlohmann::json WriteFloat(float v);
    void WarnAt(const std::string& where, std::string_view problem) const;
    bool ReadFloats(const nlohmann::json& j, float* out, int count, const char* axes,
                    const std::string& where);
    static bool ParseHexColor(std::string_view text, float rgba[4]);
    template <class T>
    bool ReadRange(const nlohmann::json& j, T& lo, T& hi, const std::string& where);
    template <class T>
    bool ReadReference(const nlohmann::json& j, T& out, const std::string& where);

    FieldReader Sub(const nlohmann::json& fields, const std::string& prefix) const;

    Mode mode_;
    bool top_ = true;            // reads a component's or asset's own fields, not a nested struct's
    const void* key_ = nullptr;  // the top-level field being read
    const nlohmann::json* fields_ = nullptr;
    const CloneMap* map_ = nullptr;
    nlohmann::json* out_ = nullptr;
    std::shared_ptr<ReferenceNamer> namer_;
    std::string context_;
    std::string prefix_;
    detail::ReferenceSink* refs_ = nullptr;
    std::vector<std::string> used_;
};

// Reads a plain object's fields (a data asset or a struct) from JSON. Warnings start with `context`.
template <class T>
void ReadFields(const nlohmann::json& fields, T& object, const std::string& context,
                detail::ReferenceSink* refs = nullptr) {
    FieldReader reader(fields, context, refs);
    object.Serialize(reader);
    reader.ReportUnknownFields();
}

// RemapReferences for a type with Serialize (see ENGINE_SERIALIZED_REFERENCES).
template <class T>
void RemapFields(T& object, const CloneMap& map) {
    FieldReader reader(map);
    object.Serialize(reader);
}

// ---- implementation ----

template <class T>
FieldReader& FieldReader::Field(std::string_view name, T& value) {
    if (mode_ == Mode::Remap) {
        Remap(value);
        return *this;
    }
    if (mode_ == Mode::Write) {
        (*out_)[std::string(name)] = Write(value);
        return *this;
    }
    if (fields_ && fields_->is_object()) {
        auto it = fields_->find(std::string(name));
        if (it != fields_->end()) {
            used_.emplace_back(name);
            if (top_) {
                key_ = &value;
                if (refs_) refs_->Forget(key_);
            }
            Read(*it, value, prefix_ + std::string(name));
        }
    }
    return *this;
}

template <class T>
bool FieldReader::ReadRange(const nlohmann::json& j, T& lo, T& hi, const std::string& where) {
    if (j.is_array() && j.size() == 2) {
        T a = lo, b = hi;
        if (!Read(j[0], a, where + ".min") || !Read(j[1], b, where + ".max")) return false;
        lo = a;
        hi = b;
        return true;
    }
    if (j.is_object()) {
        FieldReader sub = Sub(j, where + ".");
        sub.Field("min", lo).Field("max", hi);
        sub.ReportUnknownFields();
        return true;
    }
    WarnAt(where, "expected [min, max] or {\"min\": .., \"max\": ..}, got " + detail::Describe(j));
    return false;
}

template <class T>
bool FieldReader::ReadReference(const nlohmann::json& j, T& out, const std::string& where) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_object() || !(j.contains("ref") || j.contains("path"))) {
        WarnAt(where,
               "expected a reference {\"ref\": \"id\"} or {\"path\": \"A/B\"}, got " + detail::Describe(j));
        return false;
    }
    if (!refs_) {
        WarnAt(where, "references are only resolved in scenes and prefabs");
        return false;
    }
    refs_->Defer(
        j, context_ + ", field '" + where + "'",
        [&out](GameObject* go) -> std::string {
            if constexpr (std::is_same_v<T, Transform*>) {
                out = &go->transform();
                return {};
            } else {
                using U = typename detail::RefTarget<T>::Type;
                if constexpr (std::is_base_of_v<U, GameObject>) {
                    out = go;
                    return {};
                } else {
                    U* c = go->GetComponent<U>();
                    if (!c) return "object '" + go->name + "' has no " + detail::TypeLabel<U>();
                    out = c;
                    return {};
                }
            }
        },
        key_);
    return true;
}

template <class T>
bool FieldReader::Read(const nlohmann::json& j, T& out, const std::string& where) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) {
            WarnAt(where, "expected true or false, got " + detail::Describe(j));
            return false;
        }
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (auto v = Json::ToNumber<T>(j)) {
            out = *v;
            return true;
        }
        if (j.is_number_integer() || j.is_number_unsigned())
            WarnAt(where, "number " + detail::Describe(j) + " is out of range");
        else
            WarnAt(where, "expected an integer, got " + detail::Describe(j));
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) {
            WarnAt(where, "expected a number, got " + detail::Describe(j));
            return false;
        }
        auto v = Json::ToNumber<T>(j);
        if (!v) {
            WarnAt(where, "number " + detail::Describe(j) + " is out of range");
            return false;
        }
        out = *v;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) {
            WarnAt(where, "expected a text, got " + detail::Describe(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        using Under = std::underlying_type_t<T>;
        if (j.is_number()) {
            Under v{};
            if (!Read(j, v, where)) return false;
            out = static_cast<T>(v);
            return true;
        }
        if constexpr (detail::HasEnumNames<T>) {
            if (j.is_string()) {
                const std::string& s = j.get_ref<const std::string&>();
                std::string known;
                for (const auto& n : EnumNames(T{})) {
                    if (s == n.name) {
                        out = n.value;
                        return true;
                    }
                    known += known.empty() ? "" : ", ";
                    known += n.name;
                }
                WarnAt(where, "unknown name \"" + s + "\" (expected one of " + known + ")");
                return false;
            }
            WarnAt(where, "expected a name or a number, got " + detail::Describe(j));
        } else {
            WarnAt(where, "expected a number, got " + detail::Describe(j));
        }
        return false;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        if (j.is_array() && j.size() == 4) {
            float q[4];
            if (!ReadFloats(j, q, 4, "xyzw", where)) return false;
            out = glm::normalize(Quaternion(q[3], q[0], q[1], q[2]));
            return true;
        }
        float e[3];
        if (!ReadFloats(j, e, 3, "xyz", where)) return false;
        out = QuaternionFromEuler(Vector3(e[0], e[1], e[2]));
        return true;
    } else if constexpr (detail::IsFloatVec<T>::value) {
        constexpr int n = detail::IsFloatVec<T>::size;
        if constexpr (n == 4) {
            // Vector4 is also the colour type: "#RRGGBB(AA)", or [r, g, b] keeping alpha.
            if (j.is_string()) {
                float c[4];
                if (!ParseHexColor(j.get_ref<const std::string&>(), c)) {
                    WarnAt(where,
                           "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + detail::Describe(j));
                    return false;
                }
                for (int i = 0; i < 4; ++i) out[i] = c[i];
                return true;
            }
            if (j.is_array() && j.size() == 3) {
                float c[3];
                if (!ReadFloats(j, c, 3, "rgb", where)) return false;
                for (int i = 0; i < 3; ++i) out[i] = c[i];
                return true;
            }
        }
        float v[n];
        if (!ReadFloats(j, v, n, "xyzw", where)) return false;
        for (int i = 0; i < n; ++i) out[i] = v[i];
        return true;
    } else if constexpr (std::is_same_v<T, AssetPath>) {
        if (!j.is_string()) {
            WarnAt(where, "expected an asset path, got " + detail::Describe(j));
            return false;
        }
        const std::string& s = j.get_ref<const std::string&>();
        if (std::string problem = detail::CheckAssetPath(s); !problem.empty()) {
            WarnAt(where, problem);
            return false;
        }
        out.path = s;
        return true;
    } else if constexpr (std::is_same_v<T, IntRange>) {
        return ReadRange(j, out.min, out.max, where);
    } else if constexpr (std::is_same_v<T, FloatRange>) {
        return ReadRange(j, out.min, out.max, where);
    } else if constexpr (detail::IsVector<T>::value) {
        using U = typename detail::IsVector<T>::Element;
        if (!j.is_array()) {
            WarnAt(where, "expected a list, got " + detail::Describe(j));
            return false;
        }
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            if constexpr (std::is_same_v<U, bool>) {
                bool b = false;
                Read(j[i], b, at);
                out[i] = b;
            } else {
                Read(j[i], out[i], at);
            }
        }
        return true;
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!j.is_object()) {
            WarnAt(where, "expected an object {\"key\": value, ..}, got " + detail::Describe(j));
            return false;
        }
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) Read(*it, out[it.key()], where + "." + it.key());
        return true;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        // In place: a deferred reference keeps pointing at the field itself.
        if (out) return Read(j, *out, where);
        out.emplace();
        if (Read(j, *out, where)) return true;
        out.reset();
        return false;
    } else if constexpr (detail::IsRef<T>::value || detail::IsObjectPointer<T> ||
                         std::is_same_v<T, Transform*>) {
        return ReadReference(j, out, where);
    } else if constexpr (detail::HasSerialize<T>) {
        if (!j.is_object()) {
            WarnAt(where, "expected an object {..}, got " + detail::Describe(j));
            return false;
        }
        FieldReader sub = Sub(j, where + ".");
        out.Serialize(sub);
        sub.ReportUnknownFields();
        return true;
    } else {
        static_assert(detail::AlwaysFalse<T>, "FieldReader: unsupported field type (give it a Serialize)");
        return false;
    }
}

template <class T>
void FieldReader::Remap(T& value) {
    if constexpr (detail::IsRef<T>::value || detail::IsObjectPointer<T>) {
        map_->Remap(value);
    } else if constexpr (std::is_same_v<T, Transform*>) {
        if (value)
            if (auto* o = dynamic_cast<GameObject*>(map_->Find(value->gameObject()))) value = &o->transform();
    } else if constexpr (detail::IsVector<T>::value) {
        if constexpr (!std::is_same_v<typename detail::IsVector<T>::Element, bool>)
            for (auto& v : value) Remap(v);
    } else if constexpr (detail::IsStringMap<T>::value) {
        for (auto& [key, v] : value) Remap(v);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value) Remap(*value);
    } else if constexpr (detail::HasSerialize<T>) {
        value.Serialize(*this);
    }
}

template <class T>
nlohmann::json FieldReader::Write(T& value) {
    using nlohmann::json;
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
        return json(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return json(static_cast<double>(value));
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (detail::HasEnumNames<T>)
            for (const auto& n : EnumNames(T{}))
                if (n.value == value) return json(n.name);
        return json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        const Vector3 e = EulerFromQuaternion(value);
        return json::array({WriteFloat(e.x), WriteFloat(e.y), WriteFloat(e.z)});
    } else if constexpr (detail::IsFloatVec<T>::value) {
        json a = json::array();
        for (int i = 0; i < detail::IsFloatVec<T>::size; ++i) a.push_back(WriteFloat(value[i]));
        return a;
    } else if constexpr (std::is_same_v<T, AssetPath>) {
        return json(value.path);
    } else if constexpr (std::is_same_v<T, IntRange>) {
        return json::array({value.min, value.max});
    } else if constexpr (std::is_same_v<T, FloatRange>) {
        return json::array({WriteFloat(value.min), WriteFloat(value.max)});
    } else if constexpr (detail::IsVector<T>::value) {
        json a = json::array();
        if constexpr (std::is_same_v<typename detail::IsVector<T>::Element, bool>) {
            for (bool b : value) a.push_back(b);
        } else {
            for (auto& v : value) a.push_back(Write(v));
        }
        return a;
    } else if constexpr (detail::IsStringMap<T>::value) {
        json o = json::object();
        for (auto& [k, v] : value) o[k] = Write(v);
        return o;
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? Write(*value) : json(nullptr);
    } else if constexpr (detail::IsRef<T>::value || detail::IsObjectPointer<T> ||
                         std::is_same_v<T, Transform*>) {
        const GameObject* go = nullptr;
        if constexpr (std::is_same_v<T, Transform*>) {
            go = value ? value->gameObject() : nullptr;
        } else {
            using U = typename detail::RefTarget<T>::Type;
            U* p = nullptr;
            if constexpr (detail::IsRef<T>::value)
                p = value.get();
            else
                p = value;
            if constexpr (std::is_base_of_v<U, GameObject>)
                go = dynamic_cast<const GameObject*>(p);
            else
                go = p ? p->gameObject() : nullptr;
        }
        if (!go || !namer_ || !*namer_) return json(nullptr);
        return (*namer_)(go);
    } else if constexpr (detail::HasSerialize<T>) {
        json o = json::object();
        FieldReader sub(o, namer_ ? *namer_ : ReferenceNamer{});
        value.Serialize(sub);
        return o;
    } else {
        static_assert(detail::AlwaysFalse<T>, "FieldReader: unsupported field type (give it a Serialize)");
        return {};
    }
}

}  // namespace Engine
