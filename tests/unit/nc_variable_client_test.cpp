// The NC variable client against scripted services: answers, and how often it binds and reads.
#include "ncvar/nc_variable_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "com_test_support.h"
#include "fake_nc_service.h"
#include "platform/faults.h"

namespace {

using com_test::Answer;
using com_test::ChannelPath;
using com_test::FakeNcService;
using com_test::kMaxChannelsPath;
using com_test::MakeBstr;
using com_test::Shape;
using com_test::Wide;
namespace faults = platform::faults;

// The script of one fake service: whether it can be bound, and the answer for each item path. A
// machine that is not bindable is still registered, which differs from one that was never added.
struct Machine {
    std::string name;  // "" is the NC reached by the moniker without a machine
    bool bindable = true;
    std::vector<std::pair<std::string, Answer>> answers;
};

// The maximum always goes in first, at answers[0]. ClientCases relies on this position when it
// replaces the maximum with an unreadable or oddly shaped answer.
Machine WithMax(std::string name, int32_t max, std::vector<std::pair<int, Answer>> channels) {
    Machine machine{std::move(name), true, {}};
    machine.answers.push_back({kMaxChannelsPath, Answer{max}});
    for (auto& [channel, answer] : channels)
        machine.answers.push_back({ChannelPath(channel), answer});
    return machine;
}

Machine Unbindable(std::string name) {
    return Machine{std::move(name), false, {}};
}

// The name under which a fake is registered; it has to match the moniker the client builds,
// including the form without a colon for an empty machine name.
std::string MonikerOf(const std::string& machine) {
    return machine.empty() ? "@RXVar.Var2" : "@RXVar.Var2:" + machine;
}

class NcVariableClientTest : public com_test::ComMemoryTest {
  protected:
    void TearDown() override {
        // Breaks the connection to the fakes before the members are destroyed. services_ is
        // declared after client and so would go first, while the client still held a reference.
        StartOver();
        ComMemoryTest::TearDown();
    }

    // Destroys the client and unregisters every service, proving that no reference is left.
    void StartOver() {
        // The client goes first, because its reference would make the count below 2 instead of 1.
        client.reset();
        for (size_t i = 0; i < services_.size(); ++i) {
            // The one reference left belongs to the registration. Registering null under the same
            // name removes it, and the count must then fall to 0 before the fake is deleted.
            EXPECT_EQ(services_[i]->references(), 1u) << "the client kept a reference";
            JoblistRegisterObject(Wide(MonikerOf(names_[i])).c_str(), nullptr);
            EXPECT_EQ(services_[i]->references(), 0u);
        }
        services_.clear();
        names_.clear();
        log.clear();
        // Checked while no client exists, so any block still alive was leaked by the client or by
        // a test.
        EXPECT_EQ(LiveBlocks(), 0);
        client = std::make_unique<NcVariableClient>();
    }

    // Registers a fake that plays the given script. The fakes sit behind pointers, so the returned
    // reference stays valid when a later Add makes the vector grow.
    FakeNcService& Add(const Machine& machine) {
        services_.push_back(std::make_unique<FakeNcService>(
            machine.name.empty() ? "(default)" : machine.name, &log, machine.bindable));
        names_.push_back(machine.name);
        for (const auto& [path, answer] : machine.answers)
            services_.back()->answers[path] = answer;
        // The registration takes a reference of its own, which is the 1 that the reference checks
        // start from.
        EXPECT_EQ(
            JoblistRegisterObject(Wide(MonikerOf(machine.name)).c_str(), services_.back().get()),
            S_OK);
        return *services_.back();
    }

    // A null machine passes an owner without a string, while "" passes a string without
    // characters. Both have to reach the default NC, so the tests need to tell them apart.
    int32_t Check(int16_t channel, const char* machine) {
        platform::UniqueBstr name = machine == nullptr ? platform::UniqueBstr() : MakeBstr(machine);
        return client->IsChannelAssigned(channel, name.get());
    }

    // All fakes write to this one list, so it shows the order of binds and reads across machines.
    // The fakes hold its address, which is why StartOver clears it instead of replacing it.
    std::vector<std::string> log;
    std::unique_ptr<NcVariableClient> client = std::make_unique<NcVariableClient>();

  private:
    std::vector<std::unique_ptr<FakeNcService>> services_;
    std::vector<std::string> names_;
};

struct ChannelCheck {
    int16_t channel;
    const char* machine;  // null: no name at all
    int32_t answer;
};

// The log lists the expected calls in full and in order. The answers alone would not show a
// needless bind or read.
struct ClientCase {
    const char* name;
    std::vector<Machine> machines;
    std::vector<ChannelCheck> checks;
    std::vector<std::string> log;
};

// By default the value is wrapped as an array of VARIANTs holding a VT_I2; the second argument
// picks another shape.
Answer Value(int32_t value, Shape shape = Shape::VariantI2) {
    return Answer{value, shape};
}

// The leading space lets the path be appended directly to "read NC1" in the expected logs.
const std::string kMax = std::string(" ") + kMaxChannelsPath;
std::string Ch(int channel) {
    return " " + ChannelPath(channel);
}

// Built in a function because many rows start from a good answer and change one property. Each
// answer prepared here differs in a single respect from one that would be accepted, so the result
// can be put down to that respect.
std::vector<ClientCase> ClientCases() {
    Answer failedRead{};
    failedRead.result = E_FAIL;
    Answer lowerBoundOne = Value(1);
    lowerBoundOne.lowerBound = 1;
    Answer goodZero = Value(0);
    Answer quality64 = Value(1);
    quality64.quality = 64;
    Answer sFalse = Value(1);
    sFalse.result = S_FALSE;
    Answer i2Quality = Value(1);
    i2Quality.qualityShape = Shape::I2Array;
    Answer scalarQuality = Value(1);
    scalarQuality.qualityShape = Shape::Scalar;
    // The value 3 is readable but has quality 0. Were it taken, channel 20 would be refused; the
    // answer 1 for 20 and 0 for 21 shows that 20 is used in its place.
    Answer badMaxQuality = Value(3);
    badMaxQuality.quality = 0;
    Machine unreadableMax = WithMax("NC1", 0, {{20, Value(1)}});
    // answers[0] is the maximum that WithMax put in first; the 0 given there is never seen.
    unreadableMax.answers[0].second = failedRead;
    Machine badQualityMax = WithMax("NC1", 0, {{20, Value(1)}});
    badQualityMax.answers[0].second = badMaxQuality;
    Machine i4Max = WithMax("NC1", 0, {{3, Value(1)}});
    i4Max.answers[0].second = Value(3, Shape::VariantI4);

    // A check connects first if needed, compares the channel with the maximum and then reads; the
    // read tries to bind again if there is no service. For the never bound NC9 the maximum is 0:
    // channel 1 is above it and costs one refusal, channel 0 is not and costs two, three in all.
    // Of the VT_I4 values, 65536 has zero in its low 16 bits and answers 0, while -1 is not zero
    // there and answers 1.
    return {
        {"the maximum is asked for, one more is refused at once",
         {WithMax("NC1", 4, {{4, Value(1)}})},
         {{4, "NC1", 1}, {5, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(4)}},
        {"nc1 and NC1 are one machine",
         {WithMax("NC1", 8, {{1, Value(1)}, {2, Value(0)}})},
         {{1, "nc1", 1}, {2, "NC1", 0}, {1, "Nc1", 1}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(1), "read NC1" + Ch(2),
          "read NC1" + Ch(1)}},
        {"an empty or missing name binds the moniker without a machine",
         {WithMax("", 2, {{1, Value(1)}})},
         {{1, "", 1}, {1, nullptr, 1}},
         {"bind (default)", "read (default)" + kMax, "read (default)" + Ch(1),
          "read (default)" + Ch(1)}},
        {"an unreadable maximum counts as 20",
         {unreadableMax},
         {{20, "NC1", 1}, {21, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(20)}},
        {"a maximum of bad quality counts as 20",
         {badQualityMax},
         {{20, "NC1", 1}, {21, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(20)}},
        {"a maximum delivered as VT_I4 is taken",
         {i4Max},
         {{3, "NC1", 1}, {4, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(3)}},
        {"a failed change of machine loses the old connection",
         {WithMax("A", 2, {{1, Value(1)}}), Unbindable("B")},
         {{1, "A", 1}, {3, "B", 0}, {1, "B", 0}, {1, "A", 1}},
         {"bind A", "read A" + kMax, "read A" + Ch(1),
          // 3 is above A's maximum, which stays in force: no second attempt
          "refuse B",
          // 1 is not: the read tries to bind once more
          "refuse B", "refuse B",
          // A is bound again and its maximum read again
          "bind A", "read A" + kMax, "read A" + Ch(1)}},
        {"a machine that was never bound refuses channel 1 without a second attempt",
         {Unbindable("NC9")},
         {{1, "NC9", 0}, {0, "NC9", 0}},
         {"refuse NC9", "refuse NC9", "refuse NC9"}},
        {"an unregistered machine answers 0", {}, {{1, "NC7", 0}, {0, "NC7", 0}}, {}},
        {"channels 0 and -1 are asked for",
         {WithMax("NC1", 2, {{0, Value(1)}, {-1, Value(1)}})},
         {{0, "NC1", 1}, {-1, "NC1", 1}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(0), "read NC1" + Ch(-1)}},
        {"a VT_I4 value counts by its low 16 bits",
         {WithMax("NC1", 8,
                  {{1, Value(65536, Shape::VariantI4)},
                   {2, Value(1, Shape::VariantI4)},
                   {3, Value(-1, Shape::VariantI4)}})},
         {{1, "NC1", 0}, {2, "NC1", 1}, {3, "NC1", 1}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(1), "read NC1" + Ch(2),
          "read NC1" + Ch(3)}},
        {"the element at lower bound 1 is the first; a VT_I2 array is taken",
         {WithMax("NC1", 8, {{1, lowerBoundOne}, {2, Value(1, Shape::I2Array)}})},
         {{1, "NC1", 1}, {2, "NC1", 1}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(1), "read NC1" + Ch(2)}},
        {"value 0, quality 64, S_FALSE and a failed read answer 0",
         {WithMax("NC1", 8, {{1, goodZero}, {2, quality64}, {3, sFalse}, {4, failedRead}})},
         {{1, "NC1", 0}, {2, "NC1", 0}, {3, "NC1", 0}, {4, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(1), "read NC1" + Ch(2), "read NC1" + Ch(3),
          "read NC1" + Ch(4)}},
        {"qualities as a VT_I2 array are taken, as a plain value are not",
         {WithMax("NC1", 8, {{1, i2Quality}, {2, scalarQuality}})},
         {{1, "NC1", 1}, {2, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(1), "read NC1" + Ch(2)}},
        {"values of other shapes answer 0",
         {WithMax("NC1", 8,
                  {{1, Value(1, Shape::I4Array)},
                   {2, Value(1, Shape::EmptyArray)},
                   {3, Value(1, Shape::Scalar)},
                   {4, Value(1, Shape::Mislabelled)}})},
         {{1, "NC1", 0}, {2, "NC1", 0}, {3, "NC1", 0}, {4, "NC1", 0}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(1), "read NC1" + Ch(2), "read NC1" + Ch(3),
          "read NC1" + Ch(4)}},
        {"a maximum of 0 refuses every channel above it without binding again",
         {WithMax("NC1", 0, {{0, Value(1)}})},
         {{1, "NC1", 0}, {0, "NC1", 1}},
         {"bind NC1", "read NC1" + kMax, "read NC1" + Ch(0)}},
    };
}

TEST_F(NcVariableClientTest, AnswersAndBindingsFollowTheScript) {
    for (const ClientCase& c : ClientCases()) {
        SCOPED_TRACE(c.name);
        // Each row begins with a new client and no services, and the clean-up also proves that the
        // previous row left no reference or block behind.
        StartOver();
        for (const Machine& machine : c.machines)
            Add(machine);
        for (const ChannelCheck& check : c.checks) {
            SCOPED_TRACE("channel " + std::to_string(check.channel) + " of " +
                         (check.machine ? check.machine : "(null)"));
            EXPECT_EQ(Check(check.channel, check.machine), check.answer);
        }
        // The whole list is compared after the last check, so an extra, missing or misplaced call
        // fails the row.
        EXPECT_EQ(log, c.log);
    }
}

// Follows Service, MachineName and MaxChannelCount through a failed first connection, a successful
// one, a repeat and a failed change.
TEST_F(NcVariableClientTest, FieldsFollowTheStateTable) {
    Add(WithMax("A", 6, {{1, Value(1)}}));
    Add(Unbindable("B"));
    EXPECT_FALSE(client->Service);
    EXPECT_FALSE(client->MachineName);
    EXPECT_EQ(client->MaxChannelCount, 0);

    // The temporary string lives until the end of the statement, so it is valid during Connect and
    // freed right after it. A client that kept the pointer would not own a valid name.
    EXPECT_EQ(client->Connect(MakeBstr("B").get()), 0);
    EXPECT_FALSE(client->Service);
    EXPECT_FALSE(client->MachineName) << "a failed first connection names nothing";
    EXPECT_EQ(client->MaxChannelCount, 0);

    // The fake is registered as "A" and found as "a", and the spelling used by the caller is the
    // one kept.
    EXPECT_EQ(client->Connect(MakeBstr("a").get()), 1);
    EXPECT_TRUE(client->Service);
    EXPECT_EQ(com_test::Narrow(client->MachineName.get()), "a");
    EXPECT_EQ(client->MaxChannelCount, 6);
    EXPECT_EQ(client->Connect(MakeBstr("A").get()), 1);
    EXPECT_EQ(com_test::Narrow(client->MachineName.get()), "a") << "same machine, nothing changed";

    // The failed change drops the service but leaves the old name and maximum. A later check
    // therefore cannot take the kept name as proof of a connection.
    EXPECT_EQ(client->Connect(MakeBstr("B").get()), 0);
    EXPECT_FALSE(client->Service);
    EXPECT_EQ(com_test::Narrow(client->MachineName.get()), "a");
    EXPECT_EQ(client->MaxChannelCount, 6);
    // There is no entry for the second Connect to machine A, so a connection that already fits is
    // reused without a bind or a read.
    EXPECT_EQ(log, (std::vector<std::string>{"refuse B", "bind A", "read A" + kMax, "refuse B"}));
}

// The expected status is 0 for a good read, -1 without a service, -2 for a quality that is not
// good, or the service's own result when that is not S_OK.
struct StatusCase {
    const char* name;
    Answer answer;
    bool bindable;
    int32_t status;
};

// The service's result is looked at as well as the quality: S_FALSE comes back as it is although
// its quality is good. An answer with S_OK still fails with -2 if its quality is 64 or absent.
TEST_F(NcVariableClientTest, ReadVariableStatus) {
    Answer sFalse = Value(1);
    sFalse.result = S_FALSE;
    Answer failed = Value(1);
    failed.result = static_cast<HRESULT>(0x80041234);
    Answer quality64 = Value(1);
    quality64.quality = 64;
    Answer emptyQualities = Value(1);
    emptyQualities.qualityShape = Shape::EmptyArray;
    const StatusCase cases[] = {
        {"good", Value(1), true, 0},
        {"S_FALSE with quality 192", sFalse, true, S_FALSE},
        {"failure code as it came", failed, true, static_cast<int32_t>(0x80041234)},
        {"quality 64", quality64, true, -2},
        {"no quality", emptyQualities, true, -2},
        {"no service", Value(1), false, -1},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        Machine machine = WithMax("NC1", 4, {{2, c.answer}});
        machine.bindable = c.bindable;
        Add(machine);
        platform::UniqueBstr path = MakeBstr(ChannelPath(2));
        platform::UniqueVariant values;
        EXPECT_EQ(client->ReadVariable(path.get(), values.get(), MakeBstr("NC1").get()), c.status);
    }
}

// taken is the return value and out the number afterwards. A refused shape must leave out at the
// 99 it starts with.
struct ElementCase {
    const char* name;
    Shape shape;
    int32_t value;
    LONG lowerBound;
    int32_t taken;
    int16_t out;
};

// 65537 is 0x10001, so its low 16 bits give 1. Arrays that begin at 1 or -3 show that the first
// element is found through the lower bound and not at a fixed index 0.
const ElementCase kElementCases[] = {
    {"VARIANT of I2", Shape::VariantI2, -5, 0, 1, -5},
    {"VARIANT of I4 65537", Shape::VariantI4, 65537, 0, 1, 1},
    {"I2 array from 1", Shape::I2Array, 7, 1, 1, 7},
    {"I2 array from -3", Shape::I2Array, 9, -3, 1, 9},
    {"I4 array", Shape::I4Array, 7, 0, 0, 99},
    {"empty array", Shape::EmptyArray, 7, 0, 0, 99},
    {"plain I2", Shape::Scalar, 7, 0, 0, 99},
    {"VARIANT type over I2 elements", Shape::Mislabelled, 7, 0, 0, 99},
};

TEST_F(NcVariableClientTest, FirstElementAsInt16TakesOnlyAcceptedArraysAndClearsItsCopy) {
    for (const ElementCase& c : kElementCases) {
        SCOPED_TRACE(c.name);
        VARIANT variant;
        ASSERT_EQ(com_test::FillShape(c.shape, c.value, c.lowerBound, &variant), S_OK);
        int16_t out = 99;
        // The test never clears the variant it passes. The zero block count below therefore
        // requires the call to free the array, for refused shapes as well as accepted ones.
        EXPECT_EQ(client->FirstElementAsInt16(variant, &out), c.taken);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(LiveBlocks(), 0) << "the copy was not cleared";
    }
    // The type promises an array but the pointer is null, so it has to be looked at before the
    // array is locked or read.
    VARIANT nullArray;
    nullArray.vt = VT_ARRAY | VT_VARIANT;
    nullArray.parray = nullptr;
    int16_t out = 99;
    EXPECT_EQ(client->FirstElementAsInt16(nullArray, &out), 0);
    // An error variant holds a code and no array; it must be refused by its type before parray is
    // used.
    VARIANT error;
    error.vt = VT_ERROR;
    error.scode = E_OUTOFMEMORY;
    EXPECT_EQ(client->FirstElementAsInt16(error, &out), 0);
    EXPECT_EQ(out, 99);
}

// Any BSTR, SAFEARRAY or copy of the check may fail to be allocated: the answer is then 0 or the
// true one, the service only ever sees well-formed items, and nothing leaks.
TEST_F(NcVariableClientTest, EveryAllocationFailureGivesASafeAnswer) {
    // Round n lets the n-th allocation of one check fail. The loop goes on until a check needs
    // fewer than n allocations, so it adapts when the number of allocations changes.
    FakeNcService& service = Add(WithMax("NC1", 4, {{2, Value(1)}}));
    int faultsSeen = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        // A connected client would skip the bind and the reading of the maximum, so each round
        // starts with a new one to reach those allocations too.
        client = std::make_unique<NcVariableClient>();
        faults::Reset();
        faults::FailNth(platform::FaultOperation::ComAllocation, nth);
        int32_t answer = Check(2, "NC1");
        // Read before the Reset below. A count lower than nth means the planned failure was never
        // reached and this round ran undisturbed.
        bool injected = faults::OperationCount(platform::FaultOperation::ComAllocation) >= nth;
        faults::Reset();
        EXPECT_TRUE(answer == 0 || answer == 1);
        // Without a fault the true answer is required, so a client that always answered 0 could
        // not pass.
        if (!injected) {
            EXPECT_EQ(answer, 1);
            break;
        }
        ++faultsSeen;
        // The client is destroyed before the counts are taken, since a connection that survived
        // the fault legitimately holds a reference and a name.
        client.reset();
        EXPECT_EQ(service.references(), 1u);
        EXPECT_EQ(LiveBlocks(), 0);
    }
    // Guards the test itself: if the allocations stopped passing through the fault counter, the
    // loop would end in its first round having tested nothing.
    EXPECT_GT(faultsSeen, 10);
}

TEST_F(NcVariableClientTest, DestructionReleasesTheServiceAndFreesTheName) {
    FakeNcService& service = Add(WithMax("NC1", 4, {{1, Value(1)}}));
    EXPECT_EQ(Check(1, "NC1"), 1);
    // One reference is the registration's and one the client's. The client keeps its connection
    // between checks, so the second is still there after the answer.
    EXPECT_EQ(service.references(), 2u);
    client.reset();
    EXPECT_EQ(service.references(), 1u);
    EXPECT_EQ(LiveBlocks(), 0);
}

}  // namespace
