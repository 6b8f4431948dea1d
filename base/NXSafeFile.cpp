/*
 * Saves go to a uniquely named temporary file beside the target, which is moved over it only once
 * its size matches the data. XML is first rendered in memory and takes the same path. The naming
 * in temporaryFor and the test in isTemporary must agree, because removeLeftovers relies on them
 * to find what an interrupted save left.
 */
#include "base/NXSafeFile.h"

namespace NXSafeFile
{
namespace
{
juce::File temporaryFor(const juce::File& target)
{
    // A generator of its own: saves may run on two threads at once (the host's and the message thread).
    juce::Random random; // seeded anew from the time and a process-wide seed
    // A sibling shares the target's folder, so the move need not cross volumes. For "a.xml" the
    // name is ".a.xml.", random hex digits, then the extension.
    return target.getSiblingFile("." + target.getFileName() + "." + juce::String::toHexString(random.nextInt64()) +
                                 temporaryExtension);
}

juce::Result failure(const juce::File& target, const juce::String& why)
{
    return juce::Result::fail("Could not save " + target.getFullPathName() + ": " + why +
                              "; the file that was there is kept");
}
} // namespace

juce::Result replaceWithData(const juce::File& target, const void* data, size_t numBytes)
{
    if (!juce::File::isAbsolutePath(target.getFullPathName()) || target.getFileName().isEmpty())
        return juce::Result::fail("Not a file name to save under: " + target.getFullPathName());
    if (target.isDirectory())
        return failure(target, "a folder has that name");
    if (!target.getParentDirectory().createDirectory())
        return failure(target, "its folder cannot be made");
    const auto temporary = temporaryFor(target);
    // Holds the first failure; while it is empty, the next step may run.
    juce::String why;
    {
        // The inner scope closes the stream before the file is measured and moved; Windows can
        // refuse to move an open file.
        juce::FileOutputStream out(temporary);
        if (!out.openedOk())
            why = out.getStatus().getErrorMessage();
        else
        {
            out.write(data, numBytes);
            out.flush();
            if (out.getStatus().failed())
                why = out.getStatus().getErrorMessage();
        }
    }
    // A full disk is not always reported by the stream: the size says whether everything arrived.
    if (why.isEmpty() && temporary.getSize() != static_cast<juce::int64>(numBytes))
        why = "the disk took " + juce::String(temporary.getSize()) + " of " + juce::String(numBytes) + " bytes";
    if (why.isEmpty() && !temporary.moveFileTo(target))
        why = "the new file could not replace it";
    if (why.isEmpty())
        return juce::Result::ok();
    temporary.deleteFile();
    return failure(target, why);
}

juce::Result replaceWithXml(const juce::File& target, const juce::XmlElement& document)
{
    juce::MemoryOutputStream text;
    document.writeTo(text, {});
    return replaceWithData(target, text.getData(), text.getDataSize());
}

bool isTemporary(const juce::File& file)
{
    return file.getFileName().startsWithChar('.') && file.getFileName().endsWithIgnoreCase(temporaryExtension);
}

bool isPlainFileName(const juce::String& name)
{
    // The name must survive createLegalFileName unchanged, so "a:b" is refused rather than
    // altered. The dots test catches "." and "..", which are made of legal characters.
    return name.isNotEmpty() && name == juce::File::createLegalFileName(name) && !name.containsOnly(".") &&
           !name.containsAnyOf("/\\") && !juce::File::isAbsolutePath(name);
}

void removeLeftovers(const juce::File& folder)
{
    // Looks in this folder only, not below it. The name alone decides, so no save into the folder
    // should be running meanwhile.
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, juce::String(".*") + temporaryExtension, juce::File::findFiles))
        if (isTemporary(entry.getFile()) && !entry.getFile().isSymbolicLink())
            entry.getFile().deleteFile();
}
} // namespace NXSafeFile
