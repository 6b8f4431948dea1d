// What only the Windows forms do: the Win32 thread's priority and semaphore, the C run time's limit
// of open streams, packed files as C streams opened for shared reading through UTF-16 paths, and the
// sample-folder value in the current user's registry (Wine's, in the test run's own prefix).
#include "FakeHost.h"
#include "base/NXSamplePathRegistry.h"
#include "engine/NXDBFile.h"
#include "engine/NXDSHelper.h"
#include "engine/NXSamplePool.h"
#include "platform/NXStreamThreadLayer.h"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <share.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace
{
// Checks the Windows forms of four layers through real system calls: a started thread and
// semaphore, the stream limit, packed files on disk and the registry. The priority test passes its
// result from the started thread to the test through this atomic, whose starting value is no real
// priority, so a thread that never ran cannot pass. The file tests each write known bytes into a
// new temporary folder, read them back through NXDBFile and delete the folder last. The registry
// tests plant a state, let the fixture run one folder change against it, then read the raw value
// back with separate Win32 calls.
std::atomic<int> observedPriority { THREAD_PRIORITY_ERROR_RETURN };

// Polls until the raised priority is seen or ten seconds have passed, and stores the last reading
// either way, so a priority that is never raised fails the comparison instead of hanging the join.
void* recordPriority(void*)
{
    // The starter raises the thread's priority once the thread exists: wait for it, not for a guess.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int priority = GetThreadPriority(GetCurrentThread());
    while (priority != THREAD_PRIORITY_HIGHEST && std::chrono::steady_clock::now() < giveUp)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        priority = GetThreadPriority(GetCurrentThread());
    }
    observedPriority = priority;
    return nullptr;
}

// Picks a name not yet in use, so leftovers of an earlier run cannot mix in. The caller deletes
// the folder.
juce::File scratchFolder(const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile(name, "");
    folder.createDirectory();
    return folder;
}
} // namespace

TEST(Win32StreamThreadLayerTest, TheThreadRunsAtTheHighestPriority)
{
    auto thread = NXStreamThreadLayer::forThisPlatform().startThread(recordPriority);
    ASSERT_NE(thread, nullptr);
    // The join comes before the check: only then is the thread's store certain to have happened.
    thread->join();
    EXPECT_EQ(observedPriority.load(), THREAD_PRIORITY_HIGHEST);
}

TEST(Win32StreamThreadLayerTest, TheSemaphoreKeepsTenWakeUpsDropsTheEleventhAndWakesAWaiter)
{
    // The loops below count to a literal 10, so they hold only while maxWakeUps is 10.
    auto semaphore = NXStreamThreadLayer::forThisPlatform().createSemaphore(NXDSHelper::maxWakeUps);
    ASSERT_NE(semaphore, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(semaphore->release()) << i;
    EXPECT_FALSE(semaphore->release()) << "the eleventh is dropped";
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(semaphore->tryWait()) << i;
    EXPECT_FALSE(semaphore->tryWait());

    // The ten tryWait calls have brought the count back to zero, so only the release below can let
    // the waiter through. It does not matter which comes first: a release before the wait leaves a
    // count of one for it to take.
    std::atomic<bool> woke { false };
    std::thread waiter(
        [&]
        {
            semaphore->wait();
            woke = true;
        });
    EXPECT_TRUE(semaphore->release());
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(Win32SamplePoolTest, EveryGetInstanceRaisesTheOpenStreamLimitTo2048)
{
    for (int call = 0; call < 2; ++call)
    {
        // Lowering the limit before both calls shows that the second getInstance raises it again,
        // not just the one that first creates the pool.
        ASSERT_EQ(_setmaxstdio(512), 512);
        NXSamplePool::getInstance();
        EXPECT_EQ(_getmaxstdio(), 2048) << "call " << call;
    }
    // What the limit is for: far more packed-file streams than the run time's default allows.
    const auto folder = scratchFolder("zorv-streams");
    folder.getChildFile("a.pack").replaceWithText("packed");
    // The vector keeps every file acquired, so all 1500 are held at once: above the 512 set before
    // the calls, below 2048.
    std::vector<std::unique_ptr<NXDBFile>> files;
    int opened = 0;
    for (int i = 0; i < 1500; ++i)
    {
        files.push_back(std::make_unique<NXDBFile>("DB", "a.pack", folder.getFullPathName().toStdString()));
        opened += files.back()->acquire() ? 1 : 0;
    }
    EXPECT_EQ(opened, 1500);
    // The files go before the folder, as Windows refuses to delete a file that a C stream still
    // holds open.
    files.clear();
    folder.deleteRecursively();
}

TEST(Win32PackedFileTest, APackedFileOpensThroughItsUtf16PathForSharedReadingAndIsFreedByTheLastRelease)
{
    const auto folder = scratchFolder(juce::String::fromUTF8(u8"Bibliothek \u00e4 \u97f3"));
    const auto name = juce::String::fromUTF8(u8"Ton \u00fc.pack");
    // Appending one byte of i stores its low byte, so the byte at offset n is n % 256: offset 1000
    // holds 232 and offset 1015 holds 247.
    juce::MemoryBlock bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(&i, 1);
    ASSERT_TRUE(folder.getChildFile(name).replaceWithData(bytes.getData(), bytes.getSize()));

    NXDBFile file("DB", name.toStdString(), folder.getFullPathName().toStdString());
    ASSERT_TRUE(file.acquire());
    EXPECT_EQ(file.getSize(), 4096);
    unsigned char read[16] = {};
    EXPECT_EQ(file.readAt(read, sizeof(read), 1000), sizeof(read));
    EXPECT_EQ(read[0], 1000 % 256);
    EXPECT_EQ(read[15], 1015 % 256);
    // 4096 - 4090 leaves 6 bytes, fewer than the 16 asked for.
    EXPECT_EQ(file.readAt(read, sizeof(read), 4090), 6u) << "a read at the end stops there";

    // An installer or another host may open it for writing meanwhile.
    const auto path = folder.getChildFile(name).getFullPathName();
    // The mode asks for reading and writing without truncating. _SH_DENYNO denies nothing itself,
    // so this open fails only if the stream already held by `file` shuts writers out.
    std::FILE* other = _wfsopen(path.toWideCharPointer(), L"r+b", _SH_DENYNO);
    EXPECT_NE(other, nullptr);
    if (other != nullptr)
        std::fclose(other);

    // This matches the single acquire above, so it is the last release and must close the stream;
    // the deletion below depends on that.
    file.release();
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(folder.getChildFile(name).deleteFile()) << "no stream holds the file any more";
    folder.deleteRecursively();
}

TEST(Win32PackedFileTest, ThreadsReadingOneStreamAtOnceEachGetTheirOwnBytes)
{
    const auto folder = scratchFolder("zorv-shared-stream");
    juce::MemoryBlock bytes;
    for (int i = 0; i < 65536; ++i)
        bytes.append(&i, 1);
    folder.getChildFile("a.pack").replaceWithData(bytes.getData(), bytes.getSize());
    NXDBFile file("DB", "a.pack", folder.getFullPathName().toStdString());
    ASSERT_TRUE(file.acquire());

    std::atomic<int> wrong { 0 };
    // Both threads run this on the same NXDBFile, each with its own buffer. If one thread's seek
    // slipped in before the other's read, the first or last byte would not match the offset asked
    // for.
    auto reader = [&](int first)
    {
        unsigned char read[64];
        for (int i = 0; i < 2000; ++i)
        {
            // The wrap at 60000 keeps each 64-byte read inside the 65536 bytes, so a short read is
            // always an error. For the first thread, i = 619 gives 60043, which wraps to 43.
            const int64_t at = (first + i * 97) % 60000;
            if (file.readAt(read, sizeof(read), at) != sizeof(read) || read[0] != at % 256 ||
                read[63] != (at + 63) % 256)
                ++wrong;
        }
    };
    std::thread one(reader, 0), two(reader, 31);
    one.join();
    two.join();
    EXPECT_EQ(wrong.load(), 0);
    file.release();
    folder.deleteRecursively();
}

namespace
{
// The product key lies below this one, so deleting this tree clears both.
const wchar_t* const makerKey = L"Software\\Norvox";
const wchar_t* const productKey = L"Software\\Norvox\\Kestro Zorv";
const wchar_t* const valueName = L"SamplePath";

/** A processor that accepts or refuses every folder. */
class FolderHost : public zorvtest::FakeHost
{
public:
    explicit FolderHost(bool acceptsFolder) : FakeHost(false), accepts(acceptsFolder) {}
    bool setInstDir(const juce::String&) override { return accepts; }

private:
    bool accepts;
};

// Key and value are tracked apart, so that a key without the value can be told from no key at all.
struct StoredValue
{
    bool keyExists = false;
    bool valueExists = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    std::wstring text() const
    {
        // The stored size counts bytes and normally includes the terminator, so the text is cut at
        // the first null character; without one, the whole is kept.
        std::wstring stored(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
        return stored.substr(0, stored.find(L'\0'));
    }
};

StoredValue readStored()
{
    StoredValue stored;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, productKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return stored;
    stored.keyExists = true;
    DWORD size = 0;
    // The first query passes no buffer and yields just type and size; the second fills the buffer
    // sized from it.
    if (RegQueryValueExW(key, valueName, nullptr, &stored.type, nullptr, &size) == ERROR_SUCCESS)
    {
        stored.valueExists = true;
        stored.data.resize(size);
        RegQueryValueExW(key, valueName, nullptr, &stored.type, stored.data.data(), &size);
    }
    RegCloseKey(key);
    return stored;
}

// Needed beside readStored, which looks only at the product key: a maker key left on its own would
// go unnoticed there.
bool makerKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, makerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

/** The installer's part: the key, and optionally a value of some type. */
void install(bool withValue, DWORD type, const std::vector<BYTE>& data)
{
    HKEY key = nullptr;
    // Creates missing parent keys too, and opens the key if it already exists.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, productKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (withValue)
    {
        EXPECT_EQ(RegSetValueExW(key, valueName, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

// The terminator is counted in, as REG_SZ data expects: "UnFound" has 7 characters and gives 16
// bytes.
std::vector<BYTE> textBytes(const std::wstring& text)
{
    const auto* first = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(first, first + (text.size() + 1) * sizeof(wchar_t));
}

class Win32SamplePathRegistryTest : public ::testing::Test
{
protected:
    // Clearing before as well as after keeps a run that was cut short from leaving keys for the
    // next test.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, makerKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, makerKey); }

    // Runs one change with a fresh host. The result follows the host's answer, not whether a value
    // was written: the tests below expect true even where nothing is stored.
    static bool change(bool accepted)
    {
        FolderHost host(accepted);
        return NXSamplePathRegistry::changeLibraryFolder(host, NXRegistryStore::forThisPlatform(),
                                                         juce::String(newFolder.c_str()));
    }

    // The characters outside ASCII make a narrowing conversion on the way to the registry show up
    // in the comparison.
    static inline const std::wstring newFolder = L"D:\\Samples\\Gitarren \u00e4\u97f3";
};
} // namespace

TEST_F(Win32SamplePathRegistryTest, AnExistingTextOrNumberValueTakesTheNewFolderAsText)
{
    const DWORD number = 7;
    const auto* numberBytes = reinterpret_cast<const BYTE*>(&number);
    const struct
    {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        { "an old folder", REG_SZ, textBytes(L"C:\\Old Samples") },
        { "a DWORD", REG_DWORD, std::vector<BYTE>(numberBytes, numberBytes + sizeof(number)) },
    };
    for (const auto& installed : cases)
    {
        SCOPED_TRACE(installed.what);
        install(true, installed.type, installed.data);
        EXPECT_TRUE(change(true));
        const auto stored = readStored();
        // The DWORD case must change type as well as data, not keep REG_DWORD with text bytes in
        // it.
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_TRUE(stored.text() == newFolder);
        // Each case starts without keys, so a value from the one before cannot satisfy its checks.
        RegDeleteTreeW(HKEY_CURRENT_USER, makerKey);
    }
}

TEST_F(Win32SamplePathRegistryTest, AValueThatIsMissingMarkedOrOfAnotherTypeOrAFolderRefusedIsLeftAsItIs)
{
    const struct
    {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        bool accepted;
    } cases[] = {
        { "the marker text", REG_SZ, textBytes(L"UnFound"), true },
        { "a binary value", REG_BINARY, { 1, 2, 3 }, true },
        { "a folder the processor refused", REG_SZ, textBytes(L"C:\\Old Samples"), false },
    };
    for (const auto& installed : cases)
    {
        SCOPED_TRACE(installed.what);
        install(true, installed.type, installed.data);
        // The marker and the binary value still give true, since the host accepted the folder;
        // only the refused folder gives false.
        EXPECT_EQ(change(installed.accepted), installed.accepted);
        const auto stored = readStored();
        EXPECT_EQ(stored.type, installed.type);
        // Comparing raw bytes also catches a rewrite that keeps the type.
        EXPECT_EQ(stored.data, installed.data);
        RegDeleteTreeW(HKEY_CURRENT_USER, makerKey);
    }
}

TEST_F(Win32SamplePathRegistryTest, NoValueAndNoKeyAreEverCreated)
{
    install(false, REG_NONE, {});
    EXPECT_TRUE(change(true));
    auto stored = readStored();
    EXPECT_TRUE(stored.keyExists);
    EXPECT_FALSE(stored.valueExists) << "a key without the value gets none";

    // The second half starts with neither key present, where the change must still succeed without
    // creating one.
    RegDeleteTreeW(HKEY_CURRENT_USER, makerKey);
    EXPECT_TRUE(change(true));
    EXPECT_FALSE(readStored().keyExists);
    EXPECT_FALSE(makerKeyExists()) << "nor the maker's key";
}
