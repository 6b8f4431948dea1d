#pragma once
// One note's envelope, copied from its group and completed by the configurator.
// (Grows with the voices; the configurator only needs the type tags today.)

struct NXEnvelopeConfig
{
    enum EnvType
    {
        Attack,
        Decay,
        Sustain,
        Release
    };
};
