// The save of a run's documents shared among worker processes (see WorkPlan.h): each worker saves its
// documents in batch order with its own copy of the providers, called from its one thread, and sends each
// result to the parent, which hands them on as they arrive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RunResults.h"
#include "WorkPlan.h"

namespace plmbatch {

struct WorkerCalls {
  std::function<DocumentResult(std::size_t)> save;                // in a worker: saves document i
  std::function<void(std::size_t, const DocumentResult&)> saved;  // in the parent: i's result, on arrival
  std::function<bool()> stopRequested;  // asked between documents, and by the parent as it waits
};

// Runs iPlan.used workers; a worker that cannot be started has its documents saved by the parent itself.
// A stop request the parent sees is handed on to the workers, which end after their current document.
// False with oError, which says why for each, when workers ended before they sent all their results, unasked:
// the documents whose results did not come were never handed to iCalls.saved.
bool SaveInWorkers(const WorkPlan& iPlan, const WorkerCalls& iCalls, std::string& oError);

// The bytes a worker sends for document iIndex (all but its id and display, which the parent has, and its
// conflict, which the parent tells in batch order), and their reading; false for bytes that are no result.
std::string EncodeResult(std::size_t iIndex, const DocumentResult& iDocument);
bool DecodeResult(const std::string& iBytes, std::size_t& oIndex, DocumentResult& oDocument);

}  // namespace plmbatch
