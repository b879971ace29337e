// Makes the sample buffer's storage allocation fail while an instance lives.
#pragma once

struct FailingSampleStorage {
  FailingSampleStorage();
  ~FailingSampleStorage();
};
