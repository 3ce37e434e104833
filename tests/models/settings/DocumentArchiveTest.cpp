/*
 * Builds archives, good and hostile, and checks what extraction accepts, what it refuses and what
 * it leaves on disk. Both extract and writeFolder return a value that is set on failure and empty
 * on success, so EXPECT_TRUE on a result means a refusal. The tests work below the fixture's
 * folder(): craft makes the archive there, and tree lists a folder so that its content can be
 * compared. The machine needs python3 and unzip to run them.
 */
#include "models/settings/DocumentArchive.h"

#include "support/ChildProcess.h"
#include "support/CheckedBuild.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include <sys/stat.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Every path below a folder, relative to it.
std::set<std::string> tree(const fs::path& folder) {
    // A sorted set makes the comparison independent of the order in which the file system lists
    // entries.
    std::set<std::string> paths;
    std::error_code ec;
    // With the error code, a folder that is missing gives an empty set instead of an exception,
    // and an error on the way ends the listing early.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        paths.insert(fs::relative(it->path(), folder).generic_string());
    return paths;
}

// Writes an archive with Python's zipfile from a few lines that use `z`.
void craft(const fs::path& archive, const std::string& body) {
    // The closing call is harmless when the body has closed z already, as zipfile ignores a second
    // close. Bodies that patch the finished file's bytes depend on this.
    const std::string script = "import zipfile, sys\n"
                               "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n" +
                               body + "\nz.close()\n";
    const auto result = test::runProgram({"python3", "-c", script, archive.string()});
    // A fatal assertion returns only from this function, which must therefore be void; the calling
    // test carries on.
    ASSERT_EQ(result.exitCode, 0) << body;
}

class DocumentArchive : public test::TempFolder {};

TEST_F(DocumentArchive, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::string body;
    };
    // With create_system 3 (Unix), the upper 16 bits of external_attr hold the file mode: 0o120777
    // is a symbolic link, 0o020644 a character device. The encrypted case sets bit 0 of the flags,
    // at offset 6 in the local header and offset 8 in the central one.
    const std::vector<Case> cases{
        {"zip-slip", "z.writestr('ok.txt', 'fine')\nz.writestr('../evil.txt', 'x')"},
        {"deep zip-slip", "z.writestr('Images/../../evil.txt', 'x')"},
        {"absolute", "z.writestr('/" + (folder() / "absolute.txt").relative_path().string() + "', 'x')"},
        {"link", "i = zipfile.ZipInfo('Images/link')\ni.create_system = 3\ni.external_attr = 0o120777 << 16\n"
                 "z.writestr(i, '/etc/passwd')"},
        {"device", "i = zipfile.ZipInfo('dev')\ni.create_system = 3\ni.external_attr = 0o020644 << 16\nz.writestr(i, '')"},
        {"duplicate", "import warnings\nwarnings.simplefilter('ignore')\nz.writestr('a.txt', '1')\nz.writestr('a.txt', '2')"},
        // zipfile writes no encryption; the flag is set in both headers afterwards.
        {"encrypted", "z.writestr('secret.txt', 'x')\nz.close()\nd = bytearray(open(sys.argv[1], 'rb').read())\n"
                      "d[6] |= 1\nc = d.find(b'PK\\x01\\x02')\nd[c + 8] |= 1\nopen(sys.argv[1], 'wb').write(d)"},
        {"backslash", "z.writestr('..\\\\evil.txt', 'x')"},
        {"file standing in for a folder", "z.writestr('Images', 'x')\nz.writestr('Images/a.png', 'y')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = folder() / "hostile.kestrin";
        // Two levels down, so that an escape still lands where tree(folder()) sees it: from
        // unpack/Temp, both ../evil.txt and Images/../../evil.txt would end up as unpack/evil.txt.
        // The absolute name points into folder() as well.
        const fs::path destination = folder() / "unpack" / "Temp";
        fs::remove_all(folder() / "unpack");
        fs::create_directories(destination);
        craft(archive, c.body);
        // Taken after craft, so the archive itself is in both listings and only what extract
        // writes can make them differ.
        const auto before = tree(folder());
        const auto failure = documentarchive::extract(archive, destination);
        EXPECT_TRUE(failure);
        EXPECT_EQ(tree(folder()), before);
        EXPECT_TRUE(tree(destination).empty());
    }
}

TEST_F(DocumentArchive, SizeLimitsAndNonArchivesAreRefused) {
    const fs::path destination = folder() / "Temp";
    fs::create_directories(destination);
    // In order, the most bytes per entry, the most bytes in total and the most entries. Three
    // entries of 900 pass the first limit but add up to 2700, over 2500; eleven empty ones break
    // only the last.
    const documentarchive::Limits small{1000, 2500, 10};
    struct Case {
        const char* name;
        std::string body;
        bool refused;
    };
    const std::vector<Case> cases{
        {"entry at the limit", "z.writestr('a', b'0' * 1000)", false},
        {"entry over the limit", "z.writestr('a', b'0' * 1001)", true},
        {"total over the limit", "for n in range(3): z.writestr(str(n), b'0' * 900)", true},
        {"too many entries", "for n in range(11): z.writestr(str(n), b'')", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The accepted case leaves its file behind, which must not be there for the next one.
        fs::remove_all(destination);
        fs::create_directories(destination);
        craft(folder() / "sized.zip", c.body);
        EXPECT_EQ(documentarchive::extract(folder() / "sized.zip", destination, small).has_value(), c.refused);
    }
    // Damaged data is found only while unpacking: what was unpacked goes again.
    fs::remove_all(destination);
    fs::create_directories(destination);
    // The second entry is stored uncompressed so that its text can be found in the archive's
    // bytes. Flipping one bit there leaves the headers intact but no longer matches the checksum,
    // and by then the first entry can already be unpacked.
    craft(folder() / "damaged.zip",
          "z.writestr('Images/a.png', 'first file')\n"
          "z.writestr(zipfile.ZipInfo('b.txt'), 'second file', zipfile.ZIP_STORED)\nz.close()\n"
          "d = bytearray(open(sys.argv[1], 'rb').read())\nd[d.find(b'second file')] ^= 1\nopen(sys.argv[1], 'wb').write(d)");
    EXPECT_TRUE(documentarchive::extract(folder() / "damaged.zip", destination));
    EXPECT_TRUE(tree(destination).empty());

    // The temporary stream closes at the end of the statement, so the text is on file before
    // extract opens it.
    std::ofstream(folder() / "not.kestrin") << "this is not a zip archive";
    EXPECT_TRUE(documentarchive::extract(folder() / "not.kestrin", destination));
    EXPECT_TRUE(documentarchive::extract(folder() / "missing.kestrin", destination));
}

// What no show needs is refused quickly with the reason: an honest bomb of
// large images, thousands of deeply nested names, a FIFO in place of the file.
TEST_F(DocumentArchive, BombsDeepNamesAndFifosAreRefusedQuickly) {
    const fs::path destination = folder() / "Temp";
    fs::create_directories(destination);
    struct Case {
        const char* name;
        std::string body;
        const char* reason;
    };
    // Three times 200 MB is 600 MB, over the 512 MB limit, though zeros compress to a small
    // archive. The deep names have 40 folders each, against 32 allowed.
    const std::vector<Case> cases{
        {"three 200 MB images", "for n in range(3): z.writestr(f'Images/{n}.png', bytes(200 * 1024 * 1024))",
         "larger than 512 MB"},
        {"9,990 deep names", "for n in range(9990): z.writestr('a/' * 40 + str(n), b'')", "nested deeper than 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        craft(folder() / "hostile.kestrin", c.body);
        // Started after craft, since building the archive takes time that says nothing about
        // extract.
        const auto started = std::chrono::steady_clock::now();
        const auto failure = documentarchive::extract(folder() / "hostile.kestrin", destination);
        // The checked builds run many times slower with an allocator of their own; there the outcome alone counts.
        if (!test::checkedBuild) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        }
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find(c.reason), std::string::npos) << *failure;
        EXPECT_TRUE(tree(destination).empty());
    }
    // Many names within the depth, one of them a file standing in for a folder at the end.
    craft(folder() / "wide.kestrin",
          "for n in range(9000): z.writestr('d/' * 20 + str(n) + '/', b'')\nz.writestr('d/' * 20 + '8999/x', b'')\n"
          "z.writestr('d/d', b'')");
    // The names go little deeper than 20 folders, so depth does not refuse them. The clash comes
    // with the last entry: d/d is a file, yet the earlier names pass through it as a folder.
    // Comparing each of the 9,002 names with all the others would take some 81 million steps,
    // which the time bound is there to discourage.
    const auto started = std::chrono::steady_clock::now();
    const auto inside = documentarchive::extract(folder() / "wide.kestrin", destination);
    // The checked builds run many times slower with an allocator of their own; there the outcome alone counts.
    if (!test::checkedBuild) {
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    ASSERT_TRUE(inside);
    EXPECT_NE(inside->find("inside a file"), std::string::npos) << *inside;

    const fs::path fifo = folder() / "fifo.kestrin";
    // An ordinary blocking open of a FIFO for reading waits until a writer appears, and none does
    // here, so the type has to be found out without such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto refused = documentarchive::extract(fifo, destination);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("not a regular file"), std::string::npos);
}

TEST_F(DocumentArchive, FolderRoundTripsWithEmptyFoldersAndWithoutLinks) {
    const fs::path source = folder() / "Portable";
    fs::create_directories(source / "Images");
    fs::create_directories(source / "Empty");
    std::ofstream(source / "PortableSettings.dat") << "sealed";
    std::ofstream(source / "Images" / "logo.png") << "png";
    // The link must be left out altogether, neither stored as a link nor followed to the file it
    // points at.
    fs::create_symlink("/etc/passwd", source / "Images" / "link.png");
    const fs::path archive = folder() / "Show.kestrin";
    ASSERT_FALSE(documentarchive::writeFolder(source, archive));

    const auto listing = test::runProgram({"unzip", "-Z1", archive.string()});
    ASSERT_EQ(listing.exitCode, 0);
    // The exact text also fixes the order of the entries. Folders end in a slash, and Empty/ needs
    // an entry of its own because no file name would bring it back.
    EXPECT_EQ(listing.output, "Empty/\nImages/\nImages/logo.png\nPortableSettings.dat\n");

    const fs::path destination = folder() / "Temp";
    fs::create_directories(destination);
    ASSERT_FALSE(documentarchive::extract(archive, destination));
    EXPECT_EQ(tree(destination), (std::set<std::string>{"Empty", "Images", "Images/logo.png", "PortableSettings.dat"}));
    EXPECT_EQ(test::readText(destination / "Images" / "logo.png"), "png");

    // A target folder that does not exist is a failure, not a silent success.
    EXPECT_TRUE(documentarchive::writeFolder(source, folder() / "no" / "such" / "Show.kestrin"));
}

} // namespace
} // namespace kestrin
