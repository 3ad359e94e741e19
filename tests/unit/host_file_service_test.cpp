// Program addresses and the existence query against the scripted host file service, including
// allocation failures of the strings made for the call.
#include "joblist/host_file_service.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_host_file_service.h"
#include "platform/faults.h"
#include "platform/posix/posix_seams.h"

namespace {

using platform::UniqueBstr;
using testing_support::AnsiOf;
using testing_support::FakeHostFileService;
using testing_support::ServiceCall;

// One row of the address table: the directory handed in, the NC name, and the full text that must
// come back. An empty NC name and a null one are separate rows with the same expected address.
struct AddressCase {
    const char* directory;
    const char* ncName;  // null: no string at all
    const char* address;
};

// One leading backslash puts the directory on a drive: \MPF.DIR goes under HD-NC without an NC
// name and under NET:NC2 with NC2. Two leading separators, a drive letter or a bare name get no
// drive marker, so the NC name has no effect on them. A single forward slash does not count as the
// leading backslash. Text already starting with the 12-character prefix, in either case, comes
// back unchanged with its backslashes, while elsewhere they become forward slashes.
const AddressCase kAddressCases[] = {
    {"\\MPF.DIR", "", "RX://domain/HD-NC/MPF.DIR"},
    {"\\MPF.DIR", nullptr, "RX://domain/HD-NC/MPF.DIR"},
    {"\\WKS.DIR\\SHAFT.WPD", "NC2", "RX://domain/NET:NC2/WKS.DIR/SHAFT.WPD"},
    {"\\MPF.DIR", "NC2", "RX://domain/NET:NC2/MPF.DIR"},
    {"\\\\SRV\\PRG", "NC2", "RX://domain//SRV/PRG"},
    {"\\\\SRV\\PRG", "", "RX://domain//SRV/PRG"},
    {"D:\\DATA", "NC2", "RX://domain/D:/DATA"},
    {"rx://Domain/HD-NC\\X", "NC2", "rx://Domain/HD-NC\\X"},
    {"RX://DOMAIN/\\\\X", "", "RX://DOMAIN/\\\\X"},
    {"\\", "", "RX://domain/HD-NC/"},
    {"\\", "NC1", "RX://domain/NET:NC1/"},
    {"", "NC1", "RX://domain/"},
    {"/MPF.DIR", "NC1", "RX://domain//MPF.DIR"},
    {"//SRV/PRG", "", "RX://domain//SRV/PRG"},
    {"/", "", "RX://domain//"},
    {"MPF.DIR\\X", "NC1", "RX://domain/MPF.DIR/X"},
    {"RX://domain", "", "RX://domain/RX://domain"},  // 11 characters: not the prefix
    {"\\\\", "", "RX://domain//"},
    {"\\MPF\xC4.DIR", "", "RX://domain/HD-NC/MPF\xC4.DIR"},
};

TEST(BuildProgramAddress, AddressForms) {
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(std::string("directory ") + c.directory + ", nc " +
                     (c.ncName ? c.ncName : "<null>"));
        UniqueBstr address = platform::BstrFromAnsi(c.directory);
        // Stays null for rows without a name, so the builder sees a null pointer there and an
        // allocated empty string in the "" rows.
        UniqueBstr ncName;
        if (c.ncName != nullptr)
            ncName = platform::BstrFromAnsi(c.ncName);
        // The address is both input and output: the directory goes in and is replaced by the
        // finished address. The NC name is only lent through get().
        BuildProgramAddress(address, ncName.get());
        ASSERT_TRUE(address);
        EXPECT_EQ(AnsiOf(address.get()), c.address);
        // Allocated at exactly the needed length: the BSTR length is the text's.
        EXPECT_EQ(SysStringLen(address.get()), std::string(c.address).size());
    }
    // By now the strings of all rows have gone out of scope, so a block still live means the
    // builder lost either a directory it replaced or a string it made on the way.
    EXPECT_EQ(platform::faults::LiveBlockCount(), 0);
}

// The markers that a host's drive is laid out by (the command's program drive, the language
// server's completions) are the ones the addresses carry.
TEST(BuildProgramAddress, AddressesCarryTheExportedMarkers) {
    // The expected texts are put together from the exported constants, so a marker changed there
    // but not in the builder, or the other way round, fails here. The local marker is followed by
    // a slash, the named one directly by the NC name.
    const struct {
        const char* ncName;
        std::string address;
    } cases[] = {
        {"", std::string(kProgramAddressPrefix) + kLocalDriveMarker + "/MPF.DIR"},
        {"NC2", std::string(kProgramAddressPrefix) + kNamedNcMarker + "NC2/MPF.DIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ncName);
        UniqueBstr address = platform::BstrFromAnsi("\\MPF.DIR");
        UniqueBstr ncName = platform::BstrFromAnsi(c.ncName);
        BuildProgramAddress(address, ncName.get());
        ASSERT_TRUE(address);
        EXPECT_EQ(AnsiOf(address.get()), c.address);
    }
}

TEST(BuildProgramAddress, AllocationFailureLeavesNoAddress) {
    UniqueBstr address = platform::BstrFromAnsi("\\MPF.DIR");
    // Planned after the directory string exists, so the first allocation to fail is one inside the
    // builder and not the test's own.
    platform::faults::FailNth(platform::FaultOperation::ComAllocation, 1);
    BuildProgramAddress(address, nullptr);
    platform::faults::Reset();
    EXPECT_FALSE(address);
    // Checked while address is still in scope: the directory string must have been freed by the
    // builder, not merely left for the destructor.
    EXPECT_EQ(platform::faults::LiveBlockCount(), 0);
}

TEST(BuildProgramAddress, NullAddressStaysNull) {
    UniqueBstr address;
    BuildProgramAddress(address, nullptr);
    EXPECT_FALSE(address);
}

class ProgramExistsTest : public ::testing::Test {
  protected:
    // Runs after each test of the fixture, so a leaked string or a forbidden service call fails
    // even a test that does not look for one.
    void TearDown() override {
        platform::faults::Reset();
        EXPECT_EQ(platform::faults::LiveBlockCount(), 0);
        EXPECT_EQ(service.forbiddenCalls(), 0);
    }
    FakeHostFileService service;
};

TEST_F(ProgramExistsTest, AsksTheLocalDriveWithAnEmptyListingPath) {
    // Registered under the address that ProgramExists has to build from the backslash directory. A
    // wrong drive marker or separator would miss the entry and turn the first answer to false.
    service.AddProgram("RX://domain/HD-NC/WKS.DIR/SHAFT.WPD", "SHAFT.MPF");
    EXPECT_TRUE(ProgramExists(&service, "\\WKS.DIR\\SHAFT.WPD", "SHAFT.MPF"));
    EXPECT_FALSE(ProgramExists(&service, "\\WKS.DIR\\SHAFT.WPD", "OTHER.MPF"));
    std::vector<ServiceCall> expected = {
        {"FindPrograms", "RX://domain/HD-NC/WKS.DIR/SHAFT.WPD", "", 0, "SHAFT.MPF"},
        {"FindPrograms", "RX://domain/HD-NC/WKS.DIR/SHAFT.WPD", "", 0, "OTHER.MPF"},
    };
    EXPECT_EQ(service.calls(), expected);
}

// The count is signed, and a test for nonzero would wrongly accept -1 and 0x80000000, the smallest
// LONG.
TEST_F(ProgramExistsTest, OnlyAPositiveCountMeansExisting) {
    const struct {
        LONG count;
        bool exists;
    } cases[] = {{1, true}, {42, true}, {0, false}, {-1, false}, {LONG(0x80000000u), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Registers the same program again with a new count, so each row relies on the latest
        // count being the one the fake answers with.
        service.AddProgram("RX://domain/HD-NC/MPF.DIR", "P.MPF", c.count);
        EXPECT_EQ(ProgramExists(&service, "\\MPF.DIR", "P.MPF"), c.exists);
    }
}

TEST_F(ProgramExistsTest, NoServiceMeansExisting) {
    EXPECT_TRUE(ProgramExists(nullptr, "\\MPF.DIR", "P.MPF"));
}

// Each of the strings made for the query failing in turn: no call, false, nothing leaked.
TEST_F(ProgramExistsTest, AllocationFailureIsFalseWithoutACall) {
    // The program is registered, so a query that reached the service would answer true; a false
    // below comes from the failed allocation.
    service.AddProgram("RX://domain/HD-NC/MPF.DIR", "P.MPF");
    int nth = 1;
    // Moves the failing allocation one further on each pass until it lies behind all strings
    // needed for the query. With four strings, passes 1 to 4 end without a call and the fifth
    // reaches the service and leaves the loop.
    for (;; ++nth) {
        SCOPED_TRACE(nth);
        platform::faults::FailNth(platform::FaultOperation::ComAllocation, nth);
        size_t callsBefore = service.calls().size();
        bool exists = ProgramExists(&service, "\\MPF.DIR", "P.MPF");
        bool called = service.calls().size() != callsBefore;
        platform::faults::Reset();
        EXPECT_EQ(platform::faults::LiveBlockCount(), 0);
        if (called) {
            EXPECT_TRUE(exists);
            break;
        }
        EXPECT_FALSE(exists);
    }
    EXPECT_GT(nth, 4);  // directory, address, listing path and name were all tried
}

}  // namespace
