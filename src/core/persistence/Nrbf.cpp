/*
 * Writes and reads .NET's binary serialisation stream (NRBF) for a single value or a dictionary
 * from text to values. The write functions emit records in a fixed order through Writer, with the
 * root object as id 1. Reading takes two steps: Reader::Parse walks the stream and stores its
 * objects in a flat list, then references are followed and converted to Value, because a record
 * may refer to an object that comes later. Lengths and counts are compared with the bytes left
 * before memory is reserved for them, and malformed input ends in Error.
 */
#include "core/persistence/Nrbf.h"

#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace Data::Nrbf {
namespace {

// Part of the type names that are written. ReadDictionary compares the start of the root's name,
// up to "System.String,", so streams naming another library version still load.
constexpr const char* kMscorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

std::string Qualified(const char* type) {
    return std::string("[") + type + ", " + kMscorlib + "]";
}
std::string DictionaryName() {
    return "System.Collections.Generic.Dictionary`2[" + Qualified("System.String") + "," +
           Qualified("System.Object") + "]";
}
std::string ComparerName() {
    return "System.Collections.Generic.GenericEqualityComparer`1[" + Qualified("System.String") + "]";
}
// Written as the type of the pair array's elements, as the class name of the pairs and, with "[]"
// added, as the root's member type; the three must agree.
std::string PairName() {
    return "System.Collections.Generic.KeyValuePair`2[" + Qualified("System.String") + "," +
           Qualified("System.Object") + "]";
}

// The byte that opens a record and tells Next how to read what follows. The values belong to the
// stream format and cannot be renumbered.
enum Record : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// Types of raw values. The format leaves 4 unused, which is why the reader tests for it beside 0,
// and PNull and PString are refused where a raw member or element is expected.
enum Prim : std::uint8_t {
    PBoolean = 1,
    PByte = 2,
    PChar = 3,
    PDecimal = 5,
    PDouble = 6,
    PInt16 = 7,
    PInt32 = 8,
    PInt64 = 9,
    PSByte = 10,
    PSingle = 11,
    PTimeSpan = 12,
    PDateTime = 13,
    PUInt16 = 14,
    PUInt32 = 15,
    PUInt64 = 16,
    PNull = 17,
    PString = 18,
};

// How a member or element is declared. BPrimitive values stand in the stream without a record
// header; the other kinds are written as full records, read through Next. BPrimitiveArray is the
// highest value and serves as the range limit.
enum BinType : std::uint8_t {
    BPrimitive = 0,
    BString = 1,
    BObject = 2,
    BSystemClass = 3,
    BClass = 4,
    BObjectArray = 5,
    BStringArray = 6,
    BPrimitiveArray = 7,
};

// ---- writer ----

class Writer {
public:
    Bytes out;
    void U8(std::uint8_t v) { out.push_back(v); }
    // Shifting the unsigned value fixes the byte order as little-endian on any machine: 258 is
    // written as 02 01 00 00.
    void I32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void I64(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void F32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        I32(static_cast<std::int32_t>(u));
    }
    // The length prefix holds seven bits per byte, low bits first, with 0x80 marking that more
    // follow: 300 bytes give AC 02. The do loop makes an empty string write its single 0 byte.
    void Str(const std::string& s) {
        auto n = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            out.push_back(b);
        } while (n);
        out.insert(out.end(), s.begin(), s.end());
    }
    // Announces root id 1, header id -1 and format version 1.0. Parse looks up the root by that
    // id, so whoever calls this must give the root object id 1.
    void Header() {
        U8(SerializedStreamHeader);
        I32(1);
        I32(-1);
        I32(1);
        I32(0);
    }
};

// Lengths are stored as signed 32-bit numbers; this runs before the narrowing casts, so a larger
// size throws instead of being written as a wrong or negative count.
void CheckSize(std::size_t n) {
    if (n > 0x7fffffffu) throw Error("value too large for the format");
}

// ---- reader ----

struct Val {
    // Obj holds an index, not a pointer, because the objects list moves its elements as it grows.
    // Ref keeps the bare id, since its target may not have been read yet; Deref resolves it after
    // parsing.
    enum Kind { None, Prim, Obj, Ref } kind = None;
    std::uint8_t prim = 0;
    std::uint64_t bits = 0;  // primitive payload, little-endian value
    std::int32_t ref = 0;    // Ref: object id
    std::size_t obj = 0;     // Obj: index into objects
};

// Names and types of a class's members, shared by the objects that use the same layout: a
// ClassWithId record names an earlier object instead of repeating them.
struct ClassMeta {
    std::string name;
    std::vector<std::string> members;
    std::vector<std::uint8_t> types;  // empty: untyped (every member value is a record)
    std::vector<std::uint8_t> prims;  // primitive type per member where types[i] is Primitive
};

// kind decides which fields are meaningful; meta is set for Class alone. Of primitive arrays, byte
// arrays keep their content in raw, while others are read past and leave their element type and
// count.
struct Obj {
    enum Kind { String, Class, Array, PrimArray } kind = String;
    std::string text;
    std::shared_ptr<ClassMeta> meta;
    std::vector<Val> items;  // class members or array elements
    std::uint8_t prim = 0;   // PrimArray element type
    Bytes raw;               // PrimArray of bytes
    std::size_t count = 0;   // PrimArray element count
    int rank = 1;
};

// Next, ClassBody, NewArray and Values call one another for nested records; this limit turns
// endless nesting into an Error before the call stack runs out.
constexpr int kMaxDepth = 64;

// Call Parse first, then Root, Deref and Convert, which rely on the filled objects and ids. The
// bytes are not copied, so the buffer behind the span must outlive the reader.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> d) : data(d) {}

    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::vector<Obj> objects;
    std::unordered_map<std::int32_t, std::size_t> ids;
    std::unordered_map<std::int32_t, std::shared_ptr<ClassMeta>> metas;
    std::int32_t rootId = 0;

    std::size_t Left() const { return data.size() - pos; }
    // Reads are checked here before pos moves, which keeps pos within the data and stops the
    // subtraction in Left from wrapping.
    void Need(std::size_t n) const {
        if (Left() < n) throw Error("record truncated at byte " + std::to_string(pos));
    }
    std::uint8_t U8() {
        Need(1);
        return data[pos++];
    }
    std::uint64_t Le(int n) {
        Need(static_cast<std::size_t>(n));
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data[pos + i]) << (8 * i);
        pos += static_cast<std::size_t>(n);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Le(4))); }
    std::int32_t Count(const char* what) {
        std::int32_t n = I32();
        if (n < 0) throw Error(std::string("negative ") + what + " at byte " + std::to_string(pos - 4));
        return n;
    }
    std::string Str() {
        std::uint32_t n = 0;
        for (int i = 0;; ++i) {
            if (i == 5) throw Error("bad string length at byte " + std::to_string(pos));
            std::uint8_t b = U8();
            n |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (n > 0x7fffffffu) throw Error("bad string length at byte " + std::to_string(pos));
        Need(n);
        std::string s(reinterpret_cast<const char*>(data.data() + pos), n);
        pos += n;
        return s;
    }

    void Register(std::int32_t id, std::size_t index) {
        // An object with id 0 gets no lookup entry, so no reference can reach it and several
        // objects may share that id.
        if (id == 0) return;
        if (!ids.emplace(id, index).second) throw Error("object id " + std::to_string(id) + " used twice");
    }

    // A primitive value without a record header.
    Val Primitive(std::uint8_t type) {
        Val v;
        v.kind = Val::Prim;
        v.prim = type;
        switch (type) {
            case PBoolean:
            case PByte:
            case PSByte:
                v.bits = Le(1);
                break;
            case PInt16:
            case PUInt16:
                v.bits = Le(2);
                break;
            case PInt32:
            case PUInt32:
            case PSingle:
                v.bits = Le(4);
                break;
            case PInt64:
            case PUInt64:
            case PDouble:
            case PTimeSpan:
            case PDateTime:
                v.bits = Le(8);
                break;
            // A char is stored as UTF-8, so its first byte tells the length: 0xE2 means two more.
            // The bytes are skipped without keeping them, since Convert has no char value.
            case PChar: {
                std::uint8_t b = U8();
                int extra = b < 0x80 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
                Need(static_cast<std::size_t>(extra));
                pos += static_cast<std::size_t>(extra);
                break;
            }
            case PDecimal:
            case PString:
                Str();
                break;
            case PNull:
                v.kind = Val::None;
                break;
            default:
                throw Error("unknown primitive type " + std::to_string(type) + " at byte " +
                            std::to_string(pos));
        }
        return v;
    }
    // The smallest size a value can take in the stream, used to bound array counts; characters,
    // decimals and strings vary in length and count as 1.
    static std::size_t PrimSize(std::uint8_t type) {
        switch (type) {
            case PBoolean:
            case PByte:
            case PSByte:
            case PChar:
            case PDecimal:
            case PString:
                return 1;
            case PInt16:
            case PUInt16:
                return 2;
            case PInt32:
            case PUInt32:
            case PSingle:
                return 4;
            case PInt64:
            case PUInt64:
            case PDouble:
            case PTimeSpan:
            case PDateTime:
                return 8;
            default:
                return 1;
        }
    }

    // The format lists the type bytes of the members first and then the extra details in the same
    // order, hence two loops. For an int and a string member the bytes are 00 01 08: the string
    // adds nothing.
    void MemberTypes(ClassMeta& m) {
        std::size_t n = m.members.size();
        Need(n);
        m.types.resize(n);
        m.prims.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            m.types[i] = U8();
            if (m.types[i] > BPrimitiveArray)
                throw Error("unknown member type at byte " + std::to_string(pos - 1));
        }
        for (std::size_t i = 0; i < n; ++i) {
            switch (m.types[i]) {
                case BPrimitive:
                case BPrimitiveArray:
                    m.prims[i] = U8();
                    break;
                case BSystemClass:
                    Str();
                    break;
                case BClass:
                    Str();
                    I32();
                    break;
                default:
                    break;
            }
            if (m.types[i] == BPrimitive && (m.prims[i] == PNull || m.prims[i] == PString ||
                                             m.prims[i] == 0 || m.prims[i] == 4 || m.prims[i] > PString))
                throw Error("bad primitive member type at byte " + std::to_string(pos - 1));
        }
    }

    // Fills `out` with `count` values: raw primitives where a primitive type is given, records elsewhere.
    void Values(std::vector<Val>& out, std::size_t count, const std::vector<std::uint8_t>* types,
                const std::vector<std::uint8_t>* prims, std::uint8_t allPrim, int depth) {
        // A damaged count could be huge, and a value takes at least a byte apart from null runs,
        // so the bytes left cap the reservation.
        out.reserve(std::min(count, Left()));
        while (out.size() < count) {
            std::size_t i = out.size();
            if (allPrim) {
                out.push_back(Primitive(allPrim));
                continue;
            }
            if (types && !types->empty() && (*types)[i] == BPrimitive) {
                out.push_back(Primitive((*prims)[i]));
                continue;
            }
            // A null run stands for several values in one record. With count 4 and two values
            // read, a run of 2 fills the rest with empty Vals, while a run of 3 throws.
            std::size_t nulls = 0;
            Val v = Next(depth, &nulls);
            if (nulls) {
                if (nulls > count - i) throw Error("null run beyond the end of its object");
                out.resize(i + nulls);
            } else {
                out.push_back(v);
            }
        }
    }

    // The object enters the list and gets its id before its members are read, so its index is
    // fixed while nested objects are appended. Members are gathered in a local vector, because
    // such an append can move the Obj itself.
    Val ClassBody(std::int32_t id, std::shared_ptr<ClassMeta> meta, int depth) {
        Obj o;
        o.kind = Obj::Class;
        o.meta = meta;
        std::size_t index = objects.size();
        objects.push_back(std::move(o));
        Register(id, index);
        std::vector<Val> items;
        Values(items, meta->members.size(), &meta->types, &meta->prims, 0, depth);
        objects[index].items = std::move(items);
        Val v;
        v.kind = Val::Obj;
        v.obj = index;
        return v;
    }

    // Reads the id, class name and member names that four record types share. A name takes at
    // least its length byte, so a member count above the bytes left is refused before the loop.
    std::shared_ptr<ClassMeta> ClassInfo(std::int32_t& id) {
        auto m = std::make_shared<ClassMeta>();
        id = I32();
        m->name = Str();
        std::int32_t n = Count("member count");
        if (static_cast<std::size_t>(n) > Left()) throw Error("member count beyond the record's size");
        for (std::int32_t i = 0; i < n; ++i) m->members.push_back(Str());
        return m;
    }

    Val NewArray(std::int32_t id, Obj o, std::size_t count, std::uint8_t elemBin, std::uint8_t elemPrim,
                 int depth) {
        std::size_t index = objects.size();
        if (elemBin == BPrimitive) {
            std::size_t size = Reader::PrimSize(elemPrim);
            // Dividing avoids the overflow that count * size could have. With 399 bytes left and
            // 4-byte elements the limit is 99, so 100 elements throw.
            if (count > Left() / size)
                throw Error("array length " + std::to_string(count) + " beyond the record's size");
            o.kind = Obj::PrimArray;
            o.prim = elemPrim;
            o.count = count;
            if (elemPrim == PByte) {
                o.raw.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                             data.begin() + static_cast<std::ptrdiff_t>(pos + count));
                pos += count;
            } else {
                for (std::size_t i = 0; i < count; ++i) Primitive(elemPrim);
            }
            objects.push_back(std::move(o));
            Register(id, index);
        } else {
            // Every element takes at least one byte; runs of nulls are the only shorter form and
            // never belong to the values kept here.
            if (count > Left())
                throw Error("array length " + std::to_string(count) + " beyond the record's size");
            o.kind = Obj::Array;
            objects.push_back(std::move(o));
            Register(id, index);
            std::vector<Val> items;
            Values(items, count, nullptr, nullptr, 0, depth);
            objects[index].items = std::move(items);
        }
        Val v;
        v.kind = Val::Obj;
        v.obj = index;
        return v;
    }

    // One record in a value position. `nulls` receives the length of a null run.
    Val Next(int depth, std::size_t* nulls = nullptr) {
        if (depth > kMaxDepth) throw Error("records nested too deeply");
        for (;;) {
            std::size_t at = pos;
            std::uint8_t type = U8();
            switch (type) {
                case BinaryLibrary:
                    // A library record is no value, so it is skipped and the loop reads the record
                    // after it.
                    I32();
                    Str();
                    continue;
                case ClassWithId: {
                    std::int32_t id = I32();
                    std::int32_t metaId = I32();
                    auto it = metas.find(metaId);
                    if (it == metas.end())
                        throw Error("class record refers to unknown metadata " + std::to_string(metaId));
                    return ClassBody(id, it->second, depth + 1);
                }
                case SystemClassWithMembers:
                case ClassWithMembers:
                case SystemClassWithMembersAndTypes:
                case ClassWithMembersAndTypes: {
                    std::int32_t id = 0;
                    auto meta = ClassInfo(id);
                    if (type == SystemClassWithMembersAndTypes || type == ClassWithMembersAndTypes)
                        MemberTypes(*meta);
                    if (type == ClassWithMembers || type == ClassWithMembersAndTypes) I32();  // library id
                    // Stored before the body is read, so members nested in this object can already
                    // reuse its layout through ClassWithId.
                    metas[id] = meta;
                    return ClassBody(id, meta, depth + 1);
                }
                case BinaryObjectString: {
                    std::int32_t id = I32();
                    Obj o;
                    o.kind = Obj::String;
                    o.text = Str();
                    std::size_t index = objects.size();
                    objects.push_back(std::move(o));
                    Register(id, index);
                    Val v;
                    v.kind = Val::Obj;
                    v.obj = index;
                    return v;
                }
                case BinaryArray: {
                    std::int32_t id = I32();
                    std::uint8_t shape = U8();
                    if (shape > 5) throw Error("unknown array shape at byte " + std::to_string(pos - 1));
                    std::int32_t rank = Count("array rank");
                    if (rank < 1 || rank > 32)
                        throw Error("bad array rank at byte " + std::to_string(pos - 4));
                    std::size_t count = 1;
                    for (std::int32_t r = 0; r < rank; ++r) {
                        auto len = static_cast<std::size_t>(Count("array length"));
                        // Keeps the product of the lengths within the stream's size and from
                        // overflowing: for 100 bytes, lengths 20 and 6 throw, because 20 exceeds
                        // 100 / 6 = 16. A zero length makes an empty array.
                        if (len != 0 && count > data.size() / len)
                            throw Error("array length beyond the record's size");
                        count *= len;
                    }
                    // Shapes 3 to 5 carry a lower bound for each dimension; the values are not
                    // kept, but must be read to reach the element type.
                    if (shape >= 3)
                        for (std::int32_t r = 0; r < rank; ++r) I32();
                    std::uint8_t bin = U8();
                    std::uint8_t prim = 0;
                    switch (bin) {
                        case BPrimitive:
                        case BPrimitiveArray:
                            prim = U8();
                            break;
                        case BSystemClass:
                            Str();
                            break;
                        case BClass:
                            Str();
                            I32();
                            break;
                        default:
                            if (bin > BPrimitiveArray)
                                throw Error("unknown array element type at byte " + std::to_string(pos - 1));
                    }
                    if (bin == BPrimitive && (prim == 0 || prim == 4 || prim >= PNull))
                        throw Error("bad primitive array type at byte " + std::to_string(pos - 1));
                    Obj o;
                    o.rank = rank;
                    return NewArray(id, std::move(o), count, bin, prim, depth + 1);
                }
                case ArraySinglePrimitive:
                case ArraySingleObject:
                case ArraySingleString: {
                    std::int32_t id = I32();
                    auto count = static_cast<std::size_t>(Count("array length"));
                    std::uint8_t prim = 0;
                    if (type == ArraySinglePrimitive) {
                        prim = U8();
                        if (prim == 0 || prim == 4 || prim >= PNull)
                            throw Error("bad primitive array type at byte " + std::to_string(pos - 1));
                    }
                    return NewArray(id, Obj{}, count, type == ArraySinglePrimitive ? BPrimitive : BObject,
                                    prim, depth + 1);
                }
                case MemberPrimitiveTyped: {
                    std::uint8_t prim = U8();
                    if (prim == 0 || prim == 4 || prim >= PNull)
                        throw Error("bad primitive type at byte " + std::to_string(pos - 1));
                    return Primitive(prim);
                }
                case MemberReference: {
                    Val v;
                    v.kind = Val::Ref;
                    v.ref = I32();
                    return v;
                }
                case ObjectNull:
                    return Val{};
                case ObjectNullMultiple256:
                case ObjectNullMultiple: {
                    // Parse gives no place for a run, as nulls have meaning only among members or
                    // elements; Values passes one.
                    if (!nulls) throw Error("null run outside an object at byte " + std::to_string(at));
                    std::size_t n =
                        type == ObjectNullMultiple256 ? U8() : static_cast<std::size_t>(Count("null count"));
                    // Values takes 0 to mean that no run was read and would store one null for
                    // this record.
                    if (n == 0) throw Error("empty null run at byte " + std::to_string(at));
                    *nulls = n;
                    return Val{};
                }
                default:
                    throw Error("unexpected record type " + std::to_string(type) + " at byte " +
                                std::to_string(at));
            }
        }
    }

    // The header's version must be 1.0, then records follow until MessageEnd. That byte is tested
    // here, so inside an object it reaches Next and throws as unexpected.
    void Parse() {
        if (U8() != SerializedStreamHeader) throw Error("not a binary-format stream (no header)");
        rootId = I32();
        I32();  // header id
        std::int32_t major = I32();
        std::int32_t minor = I32();
        if (major != 1 || minor != 0) throw Error("unsupported format version");
        for (;;) {
            if (Left() == 0) throw Error("record truncated: no end record");
            if (data[pos] == MessageEnd) {
                ++pos;
                break;
            }
            Val v = Next(0);
            if (v.kind != Val::Obj)
                throw Error("stray value at the top level before byte " + std::to_string(pos));
        }
        if (Left() != 0) throw Error("data after the end record");
    }

    // Gives a null pointer for a null or a primitive, so callers must rule those out before use;
    // an id without an object throws. Forward references resolve only once Parse has finished.
    const Obj* Deref(const Val& v) const {
        if (v.kind == Val::Obj) return &objects[v.obj];
        if (v.kind == Val::Ref) {
            auto it = ids.find(v.ref);
            if (it == ids.end()) throw Error("reference to missing object " + std::to_string(v.ref));
            return &objects[it->second];
        }
        return nullptr;
    }
    const Obj& Root() const {
        auto it = ids.find(rootId);
        if (it == ids.end()) throw Error("root object " + std::to_string(rootId) + " is missing");
        return objects[it->second];
    }

    // Looks members up by name because their order is up to the writer. o must be a Class, since
    // meta is unset for other kinds; with a repeated name the first wins.
    static const Val* Member(const Obj& o, const char* name) {
        for (std::size_t i = 0; i < o.meta->members.size(); ++i)
            if (o.meta->members[i] == name) return &o.items[i];
        return nullptr;
    }

    // Supports these three number types; the rest give nullopt, which Convert turns into an Error.
    // Bits are cut to the type's width first, so FFFFFFFF becomes the int -1.
    static std::optional<Value> Boxed(std::uint8_t prim, std::uint64_t bits) {
        switch (prim) {
            case PInt32:
                return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
            case PInt64:
                return Value(static_cast<std::int64_t>(bits));
            case PSingle: {
                auto u = static_cast<std::uint32_t>(bits);
                float f;
                std::memcpy(&f, &u, 4);
                return Value(f);
            }
            default:
                return std::nullopt;
        }
    }

    Value Convert(const Val& v) const {
        if (v.kind == Val::None) return Null{};
        if (v.kind == Val::Prim) {
            if (auto b = Boxed(v.prim, v.bits)) return *b;
            throw Error("value of unsupported primitive type " + std::to_string(v.prim));
        }
        const Obj* o = Deref(v);
        switch (o->kind) {
            case Obj::String:
                return o->text;
            case Obj::PrimArray:
                if (o->prim == PByte && o->rank == 1) return o->raw;
                throw Error("array of unsupported element type " + std::to_string(o->prim));
            case Obj::Class: {
                const std::string& n = o->meta->name;
                // A lone number is boxed as an object of its type with one member. The member's
                // own type must match the class name: a System.Int32 holding a 64-bit value is
                // refused.
                if ((n == "System.Int32" || n == "System.Int64" || n == "System.Single") &&
                    o->items.size() == 1) {
                    const Val& m = o->items[0];
                    if (m.kind == Val::Prim)
                        if (auto b = Boxed(m.prim, m.bits); b && TypeName(*b) == n) return *b;
                }
                throw Error("value of unsupported type " + n);
            }
            case Obj::Array:
                throw Error("value is an array of objects");
        }
        throw Error("unsupported value");
    }
};

}  // namespace

// The numbers are positions in the variant Value, so reordering its alternatives would shift these
// names, which Convert compares and error messages show.
const char* TypeName(const Value& v) {
    switch (v.index()) {
        case 1:
            return "System.Int32";
        case 2:
            return "System.Int64";
        case 3:
            return "System.Single";
        case 4:
            return "System.String";
        case 5:
            return "System.Byte[]";
        default:
            return "null";
    }
}

// Bucket count stored with a dictionary: the smallest listed prime that is not below count, so 3
// gives 3, 4 gives 7 and 18 gives 37. ReadDictionary does not look at it.
std::int32_t HashSizeFor(std::size_t count) {
    if (count == 0) return 0;
    static const std::int32_t primes[] = {3,      7,      17,     37,      89,      197,    431,
                                          919,    1931,   4049,   8419,    17519,   36353,  75431,
                                          156437, 324449, 672827, 1395263, 2893249, 5999471};
    for (std::int32_t p : primes)
        if (count <= static_cast<std::size_t>(p)) return p;
    // Past the table the dictionary takes the next prime of at least twice its size.
    std::int64_t size = primes[std::size(primes) - 1];
    while (static_cast<std::size_t>(size) < count) {
        // Doubling plus one is odd, and steps of 2 keep it so, which lets the test try odd
        // divisors alone; past 5999471 the search starts at 11998943.
        std::int64_t p = size * 2 + 1;
        auto prime = [](std::int64_t n) {
            for (std::int64_t d = 3; d * d <= n; d += 2)
                if (n % d == 0) return false;
            return true;
        };
        while (!prime(p) || (p - 1) % 101 == 0) p += 2;
        if (p > 0x7fffffff) throw Error("dictionary too large for the format");
        size = p;
    }
    return static_cast<std::int32_t>(size);
}

// Object ids are fixed by position: 1 the dictionary, 2 its comparer, 3 the pair array, and 4
// upward for pairs, keys and values. The root is written first and points forward to 2 and 3.
Bytes WriteDictionary(const Entries& entries) {
    CheckSize(entries.size());
    Writer w;
    w.Header();
    const bool empty = entries.empty();
    w.U8(SystemClassWithMembersAndTypes);
    w.I32(1);
    w.Str(DictionaryName());
    // An empty dictionary has no KeyValuePairs member, so its count, name, type, detail and value
    // must be left out together.
    w.I32(empty ? 3 : 4);
    w.Str("Version");
    w.Str("Comparer");
    w.Str("HashSize");
    if (!empty) w.Str("KeyValuePairs");
    w.U8(BPrimitive);
    w.U8(BSystemClass);
    w.U8(BPrimitive);
    if (!empty) w.U8(BSystemClass);
    w.U8(PInt32);
    w.Str(ComparerName());
    w.U8(PInt32);
    if (!empty) w.Str(PairName() + "[]");
    w.I32(static_cast<std::int32_t>(entries.size()));  // version: one change per insert
    w.U8(MemberReference);
    w.I32(2);
    w.I32(HashSizeFor(entries.size()));
    if (!empty) {
        w.U8(MemberReference);
        w.I32(3);
    }
    w.U8(SystemClassWithMembersAndTypes);
    w.I32(2);
    w.Str(ComparerName());
    w.I32(0);
    if (!empty) {
        w.U8(BinaryArray);
        w.I32(3);
        w.U8(0);
        w.I32(1);
        w.I32(static_cast<std::int32_t>(entries.size()));
        w.U8(BSystemClass);
        w.Str(PairName());
        std::int32_t next = 4;
        std::int32_t pairMeta = 0;
        // Byte arrays go after the pair array, as the reference writer places them; inline, the
        // reference reader takes them for null.
        std::vector<std::pair<std::int32_t, const Bytes*>> deferred;
        for (const auto& [key, value] : entries) {
            // Pairs take negative ids from the same counter as the rest. With a text value the
            // first pair is -4, its key 5 and its value 6, and the next pair -7; a number takes no
            // id, so then the next pair would be -6.
            std::int32_t id = -next++;
            if (pairMeta == 0) {
                // The first pair spells out the layout; later pairs refer to its id. 0 can mean
                // unset because no pair gets that id.
                pairMeta = id;
                w.U8(SystemClassWithMembersAndTypes);
                w.I32(id);
                w.Str(PairName());
                w.I32(2);
                w.Str("key");
                w.Str("value");
                w.U8(BString);
                w.U8(BObject);
            } else {
                w.U8(ClassWithId);
                w.I32(id);
                w.I32(pairMeta);
            }
            w.U8(BinaryObjectString);
            w.I32(next++);
            w.Str(key);
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, Null>) {
                        w.U8(ObjectNull);
                    } else if constexpr (std::is_same_v<T, std::int32_t>) {
                        w.U8(MemberPrimitiveTyped);
                        w.U8(PInt32);
                        w.I32(v);
                    } else if constexpr (std::is_same_v<T, std::int64_t>) {
                        w.U8(MemberPrimitiveTyped);
                        w.U8(PInt64);
                        w.I64(v);
                    } else if constexpr (std::is_same_v<T, float>) {
                        w.U8(MemberPrimitiveTyped);
                        w.U8(PSingle);
                        w.F32(v);
                    } else if constexpr (std::is_same_v<T, std::string>) {
                        CheckSize(v.size());
                        w.U8(BinaryObjectString);
                        w.I32(next++);
                        w.Str(v);
                    } else {
                        CheckSize(v.size());
                        w.U8(MemberReference);
                        // The id is taken now and the bytes are written later, so both places must
                        // use the same number. The stored pointer leads into entries, which
                        // outlives the loop.
                        w.I32(next);
                        deferred.emplace_back(next++, &v);
                    }
                },
                value);
        }
        for (auto& [id, bytes] : deferred) {
            w.U8(ArraySinglePrimitive);
            w.I32(id);
            w.I32(static_cast<std::int32_t>(bytes->size()));
            w.U8(PByte);
            w.out.insert(w.out.end(), bytes->begin(), bytes->end());
        }
    }
    w.U8(MessageEnd);
    return std::move(w.out);
}

// The root record has id 1, as Header announced. A number becomes an object with the single member
// m_value: boxed writes its description, and the raw number must follow at once. Null has no
// object to be the root and throws.
Bytes WriteValue(const Value& value) {
    Writer w;
    w.Header();
    auto boxed = [&](const char* name, std::uint8_t prim) {
        w.U8(SystemClassWithMembersAndTypes);
        w.I32(1);
        w.Str(name);
        w.I32(1);
        w.Str("m_value");
        w.U8(BPrimitive);
        w.U8(prim);
    };
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                throw Error("a null value cannot be serialized alone");
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                boxed("System.Int32", PInt32);
                w.I32(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                boxed("System.Int64", PInt64);
                w.I64(v);
            } else if constexpr (std::is_same_v<T, float>) {
                boxed("System.Single", PSingle);
                w.F32(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                CheckSize(v.size());
                w.U8(BinaryObjectString);
                w.I32(1);
                w.Str(v);
            } else {
                CheckSize(v.size());
                w.U8(ArraySinglePrimitive);
                w.I32(1);
                w.I32(static_cast<std::int32_t>(v.size()));
                w.U8(PByte);
                w.out.insert(w.out.end(), v.begin(), v.end());
            }
        },
        value);
    w.U8(MessageEnd);
    return std::move(w.out);
}

Entries ReadDictionary(std::span<const std::uint8_t> stream) {
    Reader r(stream);
    r.Parse();
    const Obj& root = r.Root();
    if (root.kind != Obj::Class ||
        root.meta->name.rfind("System.Collections.Generic.Dictionary`2[[System.String,", 0) != 0)
        throw Error("root is not a dictionary with text keys");
    Entries out;
    const Val* pairs = Reader::Member(root, "KeyValuePairs");
    // An empty dictionary is stored without this member, so its absence means no entries rather
    // than damage.
    if (!pairs || pairs->kind == Val::None) return out;
    const Obj* array = r.Deref(*pairs);
    if (!array || array->kind != Obj::Array || array->rank != 1)
        throw Error("dictionary pairs are not an array");
    std::map<std::string, bool> seen;
    out.reserve(array->items.size());
    for (const Val& item : array->items) {
        const Obj* pair = r.Deref(item);
        if (!pair || pair->kind != Obj::Class) throw Error("dictionary pair is not an object");
        const Val* key = Reader::Member(*pair, "key");
        const Val* value = Reader::Member(*pair, "value");
        if (!key || !value) throw Error("dictionary pair without key or value");
        const Obj* k = r.Deref(*key);
        if (!k || k->kind != Obj::String) throw Error("dictionary key is not a text");
        // Entries keep the stream's order in a list that would accept duplicates, so the map is
        // there to detect them.
        if (!seen.emplace(k->text, true).second) throw Error("duplicate dictionary key");
        out.emplace_back(k->text, r.Convert(*value));
    }
    return out;
}

Value ReadValue(std::span<const std::uint8_t> stream) {
    Reader r(stream);
    r.Parse();
    const Obj& root = r.Root();
    Val v;
    v.kind = Val::Obj;
    // Root returns a reference into objects, so the pointer difference is its index, and the root
    // goes through Convert like a nested value.
    v.obj = static_cast<std::size_t>(&root - r.objects.data());
    return r.Convert(v);
}

}  // namespace Data::Nrbf
