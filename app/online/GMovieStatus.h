#pragma once
// What a movie look reads of the application's Flash listener: the movie's
// play state (1 while it plays, 0 once it sent "PlayState" "finish") and the
// last sound it asked for (-1 for none; the look sets it back to -1 when it
// has played it). A look that starts a movie sets the play state to 1, so
// that the end of an earlier movie in the same player does not end it.
class GMovieStatus {
 public:
  virtual int GetPlayState() const = 0;
  virtual void SetPlayState(int state) = 0;
  virtual int GetSoundNumber() const = 0;
  virtual void SetSoundNumber(int n) = 0;

 protected:
  ~GMovieStatus() = default;
};
