/*
 * Turns a sequence of MIDI messages into a file on disk and returns its path, or an empty string
 * on any failure. The data goes to a temporary file first and is moved over the target as the last
 * step, so a failed write leaves an earlier export as it was.
 */
#include "music/NXFileExporter.h"
#include "base/LocalAppInfo.h"
#include "base/NXSafeFile.h"

std::string NXFileExporter::writeMidiExport(juce::MidiMessageSequence sequence, int ticksPerQuarter,
                                            const juce::String& folderName, const juce::String& name,
                                            const juce::String& fallbackName)
{
    sequence.sort();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(ticksPerQuarter);
    midi.addTrack(sequence);

    const juce::File folder = juce::File(LocalAppInfo::getInstance().getNXPath()).getChildFile(folderName);
    auto legalName = juce::File::createLegalFileName(name).trim();
    if (!NXSafeFile::isPlainFileName(legalName))
        legalName = fallbackName;
    const juce::File target = folder.getChildFile(legalName + ".mid");
    if (!folder.createDirectory() || target.getParentDirectory() != folder || target.isDirectory())
        return {};
    juce::TemporaryFile temporary(target);
    {
        // The inner scope closes the stream before the move below, since an open file can block
        // its own replacement on Windows.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk() || !midi.writeTo(out))
            return {};
        // Flushing first lets a late write error show in the status.
        out.flush();
        if (out.getStatus().failed())
            return {};
    }
    return temporary.overwriteTargetFileWithTemporary() ? target.getFullPathName().toStdString() : std::string();
}
