// The native VARIANT, SAFEARRAY and moniker binder against the Win32 rules they stand in for.
#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

#include "com_test_support.h"
#include "platform/com.h"
#include "platform/faults.h"
#include "platform/posix/posix_seams.h"

namespace {

using com_test::ComMemoryTest;
using com_test::MakeBstr;
using com_test::Narrow;
using com_test::Wide;
namespace faults = platform::faults;

// What unlocking returns when the array holds no lock.
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);

// A VARIANT array of one I2, one BSTR and one VT_I4, the shapes the NC service answers with.
SAFEARRAY* MakeMixedArray() {
    // The lower bound is 1 and not 0, so code that assumes arrays begin at 0 shows up in the tests
    // that copy this array.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 3);
    if (array == nullptr)
        return nullptr;
    VARIANT* items = static_cast<VARIANT*>(array->pvData);
    items[0].vt = VT_I2;
    items[0].iVal = -7;
    items[1].vt = VT_BSTR;
    // release() hands the string to the array, which frees it when it is destroyed; a second owner
    // here would free it twice.
    items[1].bstrVal = MakeBstr("NC1").release();
    items[2].vt = VT_I4;
    // 65536 needs more than 16 bits, so a copy that went through a short would turn it into 0.
    items[2].lVal = 65536;
    return array;
}

// --- SAFEARRAY ---------------------------------------------------------------------------------

struct VectorCase {
    const char* name;
    VARTYPE vt;
    LONG lowerBound;
    ULONG elements;
    ULONG elementSize;
    USHORT features;
};

// The element size follows from the type, and so do the feature flags: types that own memory carry
// a flag of their own, which plain numbers lack. The last row has no elements but is still a valid
// array.
const VectorCase kVectorCases[] = {
    {"I2 from 0", VT_I2, 0, 3, 2, FADF_HAVEVARTYPE},
    {"I4 from 1", VT_I4, 1, 1, 4, FADF_HAVEVARTYPE},
    {"ERROR from -5", VT_ERROR, -5, 2, 4, FADF_HAVEVARTYPE},
    {"BSTR", VT_BSTR, 0, 1, sizeof(BSTR), FADF_HAVEVARTYPE | FADF_BSTR},
    {"VARIANT", VT_VARIANT, 1, 4, sizeof(VARIANT), FADF_HAVEVARTYPE | FADF_VARIANT},
    {"empty VARIANT vector", VT_VARIANT, 0, 0, sizeof(VARIANT), FADF_HAVEVARTYPE | FADF_VARIANT},
};

class SafeArrayTest : public ComMemoryTest {};

TEST_F(SafeArrayTest, VectorHasWin32DescriptorBoundsAndZeroedElements) {
    for (const VectorCase& c : kVectorCases) {
        SCOPED_TRACE(c.name);
        platform::UniqueSafeArray array(SafeArrayCreateVector(c.vt, c.lowerBound, c.elements));
        ASSERT_TRUE(array);
        EXPECT_EQ(array.get()->cDims, 1);
        EXPECT_EQ(array.get()->cbElements, c.elementSize);
        EXPECT_EQ(array.get()->fFeatures, c.features);
        EXPECT_EQ(array.get()->cLocks, 0u);
        VARTYPE vt = VT_EMPTY;
        // The type is asked for through the call as well, since readers of an array learn it that
        // way and not from the size: VT_I4 and VT_ERROR both have 4 bytes.
        EXPECT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
        EXPECT_EQ(vt, c.vt);
        LONG lower = 99;
        LONG upper = 99;
        EXPECT_EQ(SafeArrayGetLBound(array.get(), 1, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
        EXPECT_EQ(lower, c.lowerBound);
        // Two elements from -5 end at -5 + 2 - 1 = -4. The empty vector from 0 ends at -1, so a
        // loop from lower to upper does not run. The cast keeps the sum signed.
        EXPECT_EQ(upper, c.lowerBound + LONG(c.elements) - 1);  // below lower when empty
        // Dimensions are numbered from 1, so for a vector both 0 and 2 are out of range.
        EXPECT_EQ(SafeArrayGetLBound(array.get(), 0, &lower), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), DISP_E_BADINDEX);
        const unsigned char* bytes = static_cast<const unsigned char*>(array.get()->pvData);
        // This holds for the empty vector too: it has a data pointer although there is nothing to
        // read.
        ASSERT_NE(bytes, nullptr);
        // Zeroed elements matter for BSTR and VARIANT: an array destroyed before it is filled must
        // find null strings and VT_EMPTY, not random pointers.
        for (size_t i = 0; i < size_t(c.elements) * c.elementSize; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST_F(SafeArrayTest, RefusesTypesAndShapesItDoesNotHold) {
    // Two real bounds are supplied, so the call with two dimensions is refused for its dimension
    // count and not for missing data.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I2 | VT_ARRAY, 1, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I2, 0, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I2, 2, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I2, 1, nullptr), nullptr);
    // The byte size of that many VARIANTs does not fit in 32 bits. The request has to fail instead
    // of wrapping round to a small block.
    EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 0xFFFFFFFFu), nullptr);
    LONG bound = 0;
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAccessData(nullptr, nullptr), E_INVALIDARG);
    // Destroying nothing succeeds, unlike the other calls on a null array.
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// Locks are counted and not just flagged: with two accesses open, one release leaves the array
// locked and a second destroy is refused as well.
TEST_F(SafeArrayTest, AccessCountsLocksAndALockedArrayIsNotDestroyed) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_I2, 0, 2);
    ASSERT_NE(array, nullptr);
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(SafeArrayAccessData(array, &first), S_OK);
    EXPECT_EQ(SafeArrayAccessData(array, &second), S_OK);
    EXPECT_EQ(first, array->pvData);
    EXPECT_EQ(second, array->pvData);
    EXPECT_EQ(array->cLocks, 2u);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // One release too many is reported, and the count stays at 0 instead of wrapping round to a
    // huge value that would lock the array for good.
    EXPECT_EQ(SafeArrayUnaccessData(array), kUnexpected);
    EXPECT_EQ(array->cLocks, 0u);
    {
        // The guard locks on construction and unlocks at the end of its scope, which the counts 1
        // and 0 show.
        platform::SafeArrayDataAccess<SHORT> access(array);
        EXPECT_TRUE(access);
        EXPECT_EQ(array->cLocks, 1u);
    }
    EXPECT_EQ(array->cLocks, 0u);
    {
        // Elements of another size are refused before the array is locked.
        platform::SafeArrayDataAccess<VARIANT> wrongSize(array);
        EXPECT_FALSE(wrongSize);
        EXPECT_EQ(wrongSize.data(), nullptr);
        EXPECT_EQ(array->cLocks, 0u);
    }
    // A guard on a null array is simply false, so callers can test the guard instead of the
    // pointer.
    EXPECT_FALSE(platform::SafeArrayDataAccess<SHORT>(nullptr));
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

// A move hands over the pointer and empties the source. Both moving construction and moving
// assignment are covered, and a single owner is left at the end.
TEST_F(SafeArrayTest, OwnerMovesItsArrayAndDestroysItOnce) {
    platform::UniqueSafeArray first(SafeArrayCreateVector(VT_I2, 0, 2));
    SAFEARRAY* raw = first.get();
    ASSERT_NE(raw, nullptr);
    platform::UniqueSafeArray second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), raw);
    platform::UniqueSafeArray third;
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.get(), raw);
    // Under LeakSanitizer a lost or doubly destroyed array fails the run.
}

TEST_F(SafeArrayTest, ElementsAreCopiedInAndOutWithinBounds) {
    platform::UniqueSafeArray strings(SafeArrayCreateVector(VT_BSTR, 1, 2));
    ASSERT_TRUE(strings);
    platform::UniqueBstr path = MakeBstr("/NCK/Configuration/maxnumChannels");
    LONG index = 1;
    // Index 1 is the lower bound here and so maps to slot 0 of the data.
    ASSERT_EQ(SafeArrayPutElement(strings.get(), &index, path.get()), S_OK);
    BSTR stored = static_cast<BSTR*>(strings.get()->pvData)[0];
    EXPECT_NE(stored, path.get()) << "a BSTR element is a copy";
    EXPECT_EQ(Narrow(stored), "/NCK/Configuration/maxnumChannels");
    // The array owned the string it held, so storing a new one in the same place has to free the
    // old one.
    ASSERT_EQ(SafeArrayPutElement(strings.get(), &index, MakeBstr("second").get()), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings.get(), &index, &out), S_OK);
    // GetElement hands out a copy that the caller must free, so it gets an owner at once.
    platform::UniqueBstr owned(out);
    EXPECT_EQ(Narrow(owned.get()), "second");
    EXPECT_NE(owned.get(), static_cast<BSTR*>(strings.get()->pvData)[0]);

    // The valid indexes are 1 and 2, so 0 and 3 lie just outside on either side.
    for (LONG bad : {0, 3, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SafeArrayPutElement(strings.get(), &bad, path.get()), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetElement(strings.get(), &bad, &out), DISP_E_BADINDEX);
    }

    // Two elements from -1 have the indexes -1 and 0, so index 0 is the last one and lies in slot
    // 1.
    platform::UniqueSafeArray shorts(SafeArrayCreateVector(VT_I2, -1, 2));
    ASSERT_TRUE(shorts);
    SHORT value = 192;
    LONG last = 0;
    ASSERT_EQ(SafeArrayPutElement(shorts.get(), &last, &value), S_OK);
    EXPECT_EQ(static_cast<SHORT*>(shorts.get()->pvData)[1], 192);
    SHORT read = 0;
    ASSERT_EQ(SafeArrayGetElement(shorts.get(), &last, &read), S_OK);
    EXPECT_EQ(read, 192);
}

TEST_F(SafeArrayTest, CopyIsDeepAndKeepsBoundsAndType) {
    platform::UniqueSafeArray source(MakeMixedArray());
    ASSERT_TRUE(source);
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(source.get(), &raw), S_OK);
    platform::UniqueSafeArray copy(raw);
    EXPECT_EQ(copy.get()->fFeatures, source.get()->fFeatures);
    EXPECT_EQ(copy.get()->rgsabound[0].lLbound, 1);
    EXPECT_EQ(copy.get()->rgsabound[0].cElements, 3u);
    VARIANT* from = static_cast<VARIANT*>(source.get()->pvData);
    VARIANT* to = static_cast<VARIANT*>(copy.get()->pvData);
    EXPECT_EQ(to[0].vt, VT_I2);
    EXPECT_EQ(to[0].iVal, -7);
    EXPECT_EQ(to[1].vt, VT_BSTR);
    // Equal text behind a different pointer: with a shared pointer both arrays would free the same
    // string.
    EXPECT_NE(to[1].bstrVal, from[1].bstrVal);
    EXPECT_EQ(Narrow(to[1].bstrVal), "NC1");
    EXPECT_EQ(to[2].lVal, 65536);
    // A null source is a valid copy with a null result. raw can be reused because copy already
    // owns the array it pointed to.
    EXPECT_EQ(SafeArrayCopy(nullptr, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
}

// Every allocation of a deep copy may fail; each failure is reported and leaves nothing behind.
TEST_F(SafeArrayTest, CopyFailsCleanlyAtEveryAllocation) {
    platform::UniqueSafeArray source(MakeMixedArray());
    ASSERT_TRUE(source);
    // The source is alive throughout, so each failed copy is measured against this count and not
    // against 0.
    int live = LiveBlocks();
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        faults::Reset();
        faults::FailNth(platform::FaultOperation::ComAllocation, nth);
        // A false address that must never be used. It shows that a failed copy sets the result to
        // null itself, because a null put in beforehand would pass either way.
        SAFEARRAY* raw = reinterpret_cast<SAFEARRAY*>(1);
        HRESULT result = SafeArrayCopy(source.get(), &raw);
        bool injected = faults::OperationCount(platform::FaultOperation::ComAllocation) >= nth;
        faults::Reset();
        if (!injected) {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(SafeArrayDestroy(raw), S_OK);
            // Rounds 1 to 3 each hit one of the three allocations; round 4 finds no fourth and
            // succeeds. The two numbers in the array need no memory of their own.
            EXPECT_EQ(nth, 4) << "descriptor, data and the one string were each made to fail";
            break;
        }
        EXPECT_EQ(result, E_OUTOFMEMORY);
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(LiveBlocks(), live);
    }
}

// --- VARIANT -----------------------------------------------------------------------------------

class VariantTest : public ComMemoryTest {};

TEST_F(VariantTest, ClearFreesWhatTheVariantOwnsAndOnlyThat) {
    VARIANT string;
    VariantInit(&string);
    EXPECT_EQ(string.vt, VT_EMPTY);
    string.vt = VT_BSTR;
    string.bstrVal = MakeBstr("x").release();
    VARIANT array;
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = MakeMixedArray();
    ASSERT_NE(array.parray, nullptr);
    EXPECT_GT(LiveBlocks(), 0);
    EXPECT_EQ(VariantClear(&string), S_OK);
    // Clearing the array also clears its elements, including the string inside, otherwise the
    // count below would not reach 0.
    EXPECT_EQ(VariantClear(&array), S_OK);
    EXPECT_EQ(string.vt, VT_EMPTY);
    EXPECT_EQ(array.vt, VT_EMPTY);
    EXPECT_EQ(LiveBlocks(), 0);

    platform::UniqueBstr held = MakeBstr("held");
    // With VT_BYREF the variant merely points at something that belongs to another owner, so
    // clearing must leave it alone.
    VARIANT reference;
    reference.vt = VT_BYREF | VT_BSTR;
    reference.byref = &held;
    EXPECT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(Narrow(held.get()), "held") << "a reference is not owned";

    VARIANT bad;
    bad.vt = 0x7F;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    // After a refused clear the type stays as it was, since nothing was released.
    EXPECT_EQ(bad.vt, 0x7F);
    bad.vt = VT_VARIANT;  // only by reference or in an array
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

// The variant is emptied although the array could not be destroyed, so it no longer leads to the
// array. The test keeps its own pointer to unlock the array and destroy it afterwards.
TEST_F(VariantTest, ClearOfALockedArrayFailsButEmptiesTheVariant) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_I2, 0, 1);
    ASSERT_NE(array, nullptr);
    VARIANT variant;
    variant.vt = VT_ARRAY | VT_I2;
    variant.parray = array;
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(VariantClear(&variant), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(variant.vt, VT_EMPTY);
    SafeArrayUnaccessData(array);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(VariantTest, CopyIsDeepAndReplacesTheOldValue) {
    platform::UniqueVariant source;
    source.get()->vt = VT_ARRAY | VT_VARIANT;
    source.get()->parray = MakeMixedArray();
    platform::UniqueVariant destination;
    // The destination starts with a string of its own, which the copy has to free before it takes
    // the new value.
    destination.get()->vt = VT_BSTR;
    destination.get()->bstrVal = MakeBstr("old").release();
    ASSERT_EQ(VariantCopy(destination.get(), source.get()), S_OK);
    EXPECT_EQ(destination.get()->vt, VT_ARRAY | VT_VARIANT);
    EXPECT_NE(destination.get()->parray, source.get()->parray);
    VARIANT* copied = static_cast<VARIANT*>(destination.get()->parray->pvData);
    EXPECT_EQ(Narrow(copied[1].bstrVal), "NC1");

    platform::UniqueVariant error;
    error.get()->vt = VT_ERROR;
    error.get()->scode = DISP_E_PARAMNOTFOUND;
    // The destination now holds the copied array, so this replaces an owned value with one that
    // needs no memory.
    ASSERT_EQ(VariantCopy(destination.get(), error.get()), S_OK);
    EXPECT_EQ(destination.get()->vt, VT_ERROR);
    EXPECT_EQ(destination.get()->scode, DISP_E_PARAMNOTFOUND);
    // Copying a variant onto itself must not clear it first, or the value would be lost. The check
    // for VT_ERROR below also covers this.
    EXPECT_EQ(VariantCopy(destination.get(), destination.get()), S_OK);

    VARIANT bad;
    bad.vt = 0x7F;
    // The source type is checked before the destination is cleared, so a refused copy costs
    // nothing.
    EXPECT_EQ(VariantCopy(destination.get(), &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(destination.get()->vt, VT_ERROR) << "untouched";
}

// Win32 leaves the source's type with a null pointer behind a failed copy; it clears safely.
TEST_F(VariantTest, FailedCopyLeavesAClearableDestination) {
    struct Case {
        const char* name;
        VARTYPE vt;
    };
    for (const Case& c : {Case{"string", VT_BSTR}, Case{"array", VT_ARRAY | VT_VARIANT}}) {
        SCOPED_TRACE(c.name);
        platform::UniqueVariant source;
        source.get()->vt = c.vt;
        if (c.vt == VT_BSTR) {
            source.get()->bstrVal = MakeBstr("NC1").release();
        } else {
            source.get()->parray = MakeMixedArray();
        }
        platform::UniqueVariant destination;
        // Armed after the source is built, so the first allocation counted is one made by
        // VariantCopy.
        faults::FailNth(platform::FaultOperation::ComAllocation, 1);
        EXPECT_EQ(VariantCopy(destination.get(), source.get()), E_OUTOFMEMORY);
        faults::Reset();
        EXPECT_EQ(destination.get()->vt, c.vt);
        // byref shares its storage with bstrVal and parray, so one check covers both the string
        // and the array row.
        EXPECT_EQ(destination.get()->byref, nullptr);
        EXPECT_EQ(VariantClear(destination.get()), S_OK);
    }
}

TEST_F(VariantTest, BstrAllocationGoesThroughTheFaultSeam) {
    // Exactly the second allocation fails; the third works again without a Reset.
    faults::FailNth(platform::FaultOperation::ComAllocation, 2);
    platform::UniqueBstr first = MakeBstr("a");
    platform::UniqueBstr second = MakeBstr("b");
    platform::UniqueBstr third = MakeBstr("c");
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(third) << "a single fault is not permanent";
    // The extra argument makes the failure last: the string and the array that follow are both
    // refused until Reset.
    faults::FailNth(platform::FaultOperation::ComAllocation, 1, true);
    EXPECT_FALSE(MakeBstr("d"));
    EXPECT_EQ(SafeArrayCreateVector(VT_I2, 0, 1), nullptr);
    faults::Reset();
    // The strings "a" and "c" are still held; the refused allocations left no block.
    EXPECT_EQ(LiveBlocks(), 2);
}

// --- Binder ------------------------------------------------------------------------------------

const IID kWantedIid = {0x11111111, 0x2222, 0x3333, {4, 5, 6, 7, 8, 9, 10, 11}};

// Hands out itself for kWantedIid only; counts references and interface requests.
class CountedObject : public IUnknown {
  public:
    // Counts refused requests too, so the tests can tell whether the binder asked the object at
    // all.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        ++queries;
        if (memcmp(&iid, &kWantedIid, sizeof iid) != 0) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries a reference that the caller must release.
        AddRef();
        *object = this;
        return S_OK;
    }
    // The count starts at 0 and reaching 0 deletes nothing, because the objects are members of the
    // fixture. The number thus shows just the references taken by the binder and its callers.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    int queries = 0;
    ULONG references = 0;
};

class BinderTest : public ::testing::Test {
  protected:
    // Both names are removed while the objects still exist, since a registration left behind would
    // point at a destroyed object in the next test. Removing a name that was not registered does
    // no harm.
    void TearDown() override {
        for (const char* name : {"@Test.Object", "@Test.Object:M1"})
            JoblistRegisterObject(Wide(name).c_str(), nullptr);
        EXPECT_EQ(first.references, 0u);
        EXPECT_EQ(second.references, 0u);
    }
    CountedObject first;
    CountedObject second;
};

TEST_F(BinderTest, UnregisteredNameFailsLikeAnUnknownProgId) {
    // Starts as a valid address, so the null found afterwards must have been written by the failed
    // bind.
    void* object = &first;
    EXPECT_EQ(CoGetObject(Wide("@Test.Object").c_str(), nullptr, kWantedIid, &object), MK_E_SYNTAX);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoGetObject(Wide("@Test.Object").c_str(), nullptr, kWantedIid, nullptr), E_POINTER);
}

TEST_F(BinderTest, BindsTheRegisteredObjectThroughQueryInterface) {
    ASSERT_EQ(JoblistRegisterObject(Wide("@Test.Object:M1").c_str(), &first), S_OK);
    EXPECT_EQ(first.references, 1u) << "the registration holds one reference";
    void* object = nullptr;
    // The name is written in another case than at registration and must still match.
    ASSERT_EQ(CoGetObject(Wide("@test.object:m1").c_str(), nullptr, kWantedIid, &object), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&first));
    EXPECT_EQ(first.references, 2u);
    // Gives back the reference received from CoGetObject, leaving the registration's own.
    first.Release();
    const IID other = {0x99, 0, 0, {0}};
    EXPECT_EQ(CoGetObject(Wide("@Test.Object:M1").c_str(), nullptr, other, &object), E_NOINTERFACE);
    // One request succeeded and one was refused with E_NOINTERFACE; both went through the object.
    EXPECT_EQ(first.queries, 2);
    EXPECT_EQ(CoGetObject(Wide("@Test.Object").c_str(), nullptr, kWantedIid, &object), MK_E_SYNTAX)
        << "names match as a whole";
}

TEST_F(BinderTest, RegisteringAgainReplacesAndNullRemoves) {
    ASSERT_EQ(JoblistRegisterObject(Wide("@Test.Object").c_str(), &first), S_OK);
    // The same name in another case replaces the entry instead of adding one, and the reference to
    // the first object is released.
    ASSERT_EQ(JoblistRegisterObject(Wide("@TEST.OBJECT").c_str(), &second), S_OK);
    EXPECT_EQ(first.references, 0u);
    EXPECT_EQ(second.references, 1u);
    void* object = nullptr;
    ASSERT_EQ(CoGetObject(Wide("@Test.Object").c_str(), nullptr, kWantedIid, &object), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&second));
    second.Release();
    EXPECT_EQ(JoblistRegisterObject(Wide("@Test.Object").c_str(), nullptr), S_OK);
    EXPECT_EQ(second.references, 0u);
    // S_FALSE tells that there was nothing to remove, in contrast to the S_OK of the removal
    // before.
    EXPECT_EQ(JoblistRegisterObject(Wide("@Test.Object").c_str(), nullptr), S_FALSE);
    EXPECT_EQ(CoGetObject(Wide("@Test.Object").c_str(), nullptr, kWantedIid, &object), MK_E_SYNTAX);
    // A name of 300 characters is refused before a reference is taken, so the count of the object
    // stays at 0.
    std::u16string tooLong(300, u'x');
    EXPECT_EQ(JoblistRegisterObject(tooLong.c_str(), &first), E_INVALIDARG);
    EXPECT_EQ(first.references, 0u);
}

}  // namespace
