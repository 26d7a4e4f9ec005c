#pragma once

#include <optional>

namespace kolibra {

/**
 * What every player answers to. Silencing whatever sounds is one loop over the players, so that a player
 * added later cannot be forgotten when the sequence goes away.
 */
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    /** Stops the sound and lets go of what it played from; playing again needs a new source. */
    virtual void release() = 0;
    /** An output stream is open: the player is heard. */
    virtual bool sounding() const = 0;
};

/** The transport shared by the two players of normal playback, the in-memory and the streamed one. */
class TransportPlayer : public SoundPlayer {
public:
    virtual void pause() = 0;
    /** Plays when paused, else pauses. */
    virtual void toggle() = 0;
    /** Pauses and goes back to the start. */
    virtual void stop() = 0;
    /** Plays from the current time, from 0 when the end was reached. */
    virtual void playSequence() = 0;
    virtual void playFrom(double seconds) = 0;
    virtual void seek(double seconds) = 0;
    virtual void pauseAt(double seconds) = 0;
    virtual void setRate(double rate) = 0;
    /** The time heard; none without a sequence to play. */
    virtual std::optional<double> currentTime() const = 0;
};

} // namespace kolibra
