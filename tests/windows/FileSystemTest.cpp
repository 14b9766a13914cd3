// Replacing a file by the user's name: the whole new content or, on failure, the
// earlier file untouched and nothing left behind, with the system's reason.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/windows/GifCheck.h"
#include "tests/windows/Scratch.h"
#include "ui/FileSystem.h"
#include "ui/Unicode.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary that dies at the end of the statement, so the file is flushed and
// closed before the caller replaces it, lists it or measures the disk. Binary mode keeps newline
// bytes as given.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using wintest::FilesIn;
using wintest::Scratch;

TEST(WriteReplacing, PutsTheWholeContentUnderExactlyTheName) {
    // At the root, so that a 252-character name stays within the classic path limit.
    Scratch folder(L"C:\\Lf");
    const std::string content(5000, 'g');
    struct Case {
        std::wstring name;
        std::string before;  // empty: no earlier file
    };
    // The 20000-byte earlier file is longer than the 5000 bytes that replace it, so an old tail
    // left in place would fail the content check. The last name has 248 + 4 = 252 characters.
    const Case cases[] = {
        {L"new.gif", ""},
        {L"longer before.gif", std::string(20000, 'x')},
        {L"Anne\u2019s \u20ac \u0152uvre\u2122 \u0141\u00f3d\u017a \u5199\u771f\u8868\u30bd.gif", "earlier"},
        {std::wstring(248, L'n') + L".gif", "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ui::Utf8(c.name));
        folder.Clear();
        const fs::path target = folder / c.name;
        if (!c.before.empty()) WriteFile(target, c.before);
        ui::WriteReplacing(target.wstring(), content);
        EXPECT_EQ(wintest::ReadWholeFile(target), content);
        // Comparing the whole listing catches a leftover working file as well as a name altered on
        // the way to the system.
        EXPECT_EQ(FilesIn(folder.Path()), std::set<std::wstring>{c.name});
    }
}

TEST(WriteReplacing, AFailureNamesTheFileAndTheReasonAndChangesNothing) {
    Scratch folder(fs::temp_directory_path() / L"lumigrab-replace-\u5199\u771f");
    const std::string earlier = "the earlier recording";
    struct Case {
        const char* what;
        std::wstring name;
        bool readOnly;
        std::wstring reason;  // empty: any reason the system gives
    };
    // Only the first two cases pin the wording. The last two have an empty reason, so it is enough
    // that some text follows the heading; 300 + 4 = 304 characters exceeds the 255 that one name
    // may have.
    const Case cases[] = {
        {"read-only", L"Anne\u2019s.gif", true, L"The file is read-only."},
        {"missing folder", L"missing\\\u0141\u00f3d\u017a.gif", false, ui::SystemMessage(ERROR_PATH_NOT_FOUND)},
        {"a name the system refuses", L"a<b>|.gif", false, L""},
        {"a name past the length of one name", std::wstring(300, L'n') + L".gif", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Clear();
        const fs::path target = folder / c.name;
        if (c.readOnly) {
            WriteFile(target, earlier);
            ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        // Taken after the set-up, so the read-only case expects its one earlier file and the
        // others expect what the cleared folder holds.
        const std::set<std::wstring> before = FilesIn(folder.Path());
        try {
            ui::WriteReplacing(target.wstring(), std::string(3000, 'g'));
            // This records the failure without leaving the test, so the checks below still show
            // what the unexpected save did to the folder.
            ADD_FAILURE() << "the save went through";
        } catch (const ui::FileError& error) {
            const std::string head = "Cannot create file " + ui::Utf8(target.wstring()) + "\r\n";
            const std::string message = error.what();
            // An assertion that ends the test, because substr(head.size()) further down would
            // throw on a message shorter than the heading.
            ASSERT_EQ(message.substr(0, head.size()), head);
            if (c.reason.empty()) {
                EXPECT_GT(message.size(), head.size());
            } else {
                EXPECT_EQ(message.substr(head.size()), ui::Utf8(c.reason));
            }
        }
        if (c.readOnly) {
            EXPECT_EQ(wintest::ReadWholeFile(target), earlier);
        }
        EXPECT_EQ(FilesIn(folder.Path()), before) << "nothing left behind";
    }
}

// On a tiny disk of its own (LUMIGRAB_SMALL_DISK, a folder the test fixture mounts).
TEST(WriteReplacing, AFullDiskIsReportedAndTheEarlierFileKept) {
    const char* disk = std::getenv("LUMIGRAB_SMALL_DISK");
    ULARGE_INTEGER free{}, total{};
    // The null check must come first, since the variable is converted right after it. The limit of
    // 1 MiB in total keeps the filler below from being written to an ordinary disk.
    if (!disk || !::GetDiskFreeSpaceExW(ui::Wide(disk).c_str(), &free, &total, nullptr) ||
        total.QuadPart > (1u << 20))
        GTEST_SKIP() << "no small disk mounted for this run";
    Scratch folder(fs::path(ui::Wide(disk)) / L"full \u5199\u771f");
    const fs::path target = folder / L"\u0152uvre\u2122.gif";
    const std::string earlier = "the earlier recording";
    WriteFile(target, earlier);
    // Leaves less room than the new content needs.
    ::GetDiskFreeSpaceExW(folder.Path().c_str(), &free, &total, nullptr);
    // Leaves about 2048 bytes: with 100000 free the filler takes 97952. With only 1000 free the
    // minimum is 1000, so the filler is empty and the unsigned subtraction cannot wrap.
    WriteFile(folder / L"filler", std::string(std::size_t(free.QuadPart) - std::min<ULONGLONG>(free.QuadPart, 2048), 'f'));
    try {
        // 16384 bytes cannot fit in the 2048 or so that remain.
        ui::WriteReplacing(target.wstring(), std::string(16384, 'g'));
        ADD_FAILURE() << "the save went through";
    } catch (const ui::FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + ui::Utf8(target.wstring()) + "\r\n" +
                                                 ui::Utf8(ui::SystemMessage(ERROR_DISK_FULL)));
    }
    EXPECT_EQ(wintest::ReadWholeFile(target), earlier);
    // The filler belongs in the expected listing; a partly written extra file would show up as a
    // third name.
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::wstring>{L"\u0152uvre\u2122.gif", L"filler"}));
}

}  // namespace
