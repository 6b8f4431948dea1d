"""Plays a short phrase into the running plug-in through JACK and records its outputs.

Exits 0 when the recording is not silent (peak above -60 dBFS), 1 otherwise.
Usage: jalv_probe.py <jack server name> <jalv client name>
       jalv_probe.py <jack server name> <MIDI input port> <output port 1> <output port 2>
"""
import math
import sys
import time

import jack

server = sys.argv[1]
if len(sys.argv) == 3:
    synth = sys.argv[2]
    midi_in, outputs = f"{synth}:in", [f"{synth}:audio_out_{i + 1}" for i in range(2)]
else:
    midi_in, outputs = sys.argv[2], sys.argv[3:5]
client = jack.Client("zorvprobe", servername=server)
midi_out = client.midi_outports.register("phrase")
inputs = [client.inports.register(f"record_{i}") for i in range(2)]

# (seconds, status, note, velocity): an E minor chord strummed, then a short melody.
PHRASE = [(0.1 + 0.03 * i, 0x90, n, 100) for i, n in enumerate((40, 47, 52, 55, 59, 64))]
PHRASE += [(1.2, 0x80, n, 0) for n in (40, 47, 52, 55, 59, 64)]
PHRASE += [(1.3 + 0.25 * i, 0x90, n, 110) for i, n in enumerate((64, 67, 69, 71))]
PHRASE += [(1.5 + 0.25 * i, 0x80, n, 0) for i, n in enumerate((64, 67, 69, 71))]
END_SECONDS = 3.0

state = {"frame": 0, "peak": 0.0}


@client.set_process_callback
def process(frames):
    midi_out.clear_buffer()
    start = state["frame"]
    for seconds, status, note, velocity in PHRASE:
        offset = int(seconds * client.samplerate) - start
        if 0 <= offset < frames:
            midi_out.write_midi_event(offset, (status, note, velocity))
    for port in inputs:
        samples = memoryview(port.get_buffer()).cast("f")
        state["peak"] = max(state["peak"], max((abs(x) for x in samples), default=0.0))
    state["frame"] += frames


with client:
    client.connect(midi_out, midi_in)
    for output, port in zip(outputs, inputs):
        client.connect(output, port)
    while state["frame"] < END_SECONDS * client.samplerate:
        time.sleep(0.05)

peak_db = 20 * math.log10(state["peak"]) if state["peak"] > 0 else -math.inf
print(f"recorded peak: {peak_db:.1f} dBFS")
sys.exit(0 if peak_db > -60 else 1)
