#pragma once
// A VST3 host records a control's automation only inside a change gesture, and it takes values from
// the editor only there: a drag opens the parameter's gesture and marks it open, its end closes it,
// and a value a control takes goes out under VST3 only while that mark is set. Elsewhere values go
// out as they change and no gesture is opened. Every page does it this one way. Message thread.

class NXAutomationControl;
class NXParam;
class NXPluginExtAPI;

namespace ParameterGesture
{
/** A drag on the control of parameter id started; param null does nothing. */
void begin(NXPluginExtAPI& api, NXParam* param, int id);
/** The drag ended: closes what begin opened, and nothing else. */
void end(NXPluginExtAPI& api, NXParam* param, int id);
/** Whether a value the control of param took now goes out to the processor. */
bool passesOn(NXPluginExtAPI& api, const NXParam* param);

/** The same for a parameter-bound control (null does nothing). */
void begin(NXPluginExtAPI& api, NXAutomationControl* control);
void end(NXPluginExtAPI& api, NXAutomationControl* control);
bool passesOn(NXPluginExtAPI& api, const NXAutomationControl& control);
} // namespace ParameterGesture
