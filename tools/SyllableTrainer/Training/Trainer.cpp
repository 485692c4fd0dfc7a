/*
 * Trains Gaussian-mixture models of phone states from labelled utterances. LabelFrames ties each
 * feature vector to a phone segment, and the two byte functions store such an utterance and read
 * it back. TrainModels lays out phones, states and codebooks, cuts the segments evenly for a first
 * alignment, then alternates re-estimation with Viterbi realignment, splitting Gaussians on the
 * way. Alignments hold positions in an utterance's state sequence, not Gaussians, so they stay
 * valid when codebooks grow. The Prepared tables are a snapshot, rebuilt whenever a step starts
 * scoring with a changed model. ScaleCodebooks stands apart and enlarges a finished model.
 */
#include "Trainer.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "Inventory.h"

namespace {

constexpr double kLog2Pi = 1.8378770664093453;
// A dimension whose variance over the whole data is 4 gets a floor of 0.04.
constexpr double kVarFloorFraction = 0.01;  // of the global variance
constexpr double kMinOccupancy = 3.0;       // frames; below it a Gaussian keeps its values

using Alignment = std::vector<int>;  // per vector: index into the utterance's state sequence

// Work is cut into this many chunks of utterances whatever the number of
// cores, and their sums are added in chunk order: the same model on any
// machine.
constexpr size_t kChunks = 64;

// The state ids of a phone sequence, in order.
std::vector<int> StateSequence(const ModelSet& model, const std::vector<int>& phones) {
    // A phone that occurs twice contributes its state ids twice, so a position in this list is not
    // a state id. Alignment entries index this list and mean something only with the same phone
    // sequence.
    std::vector<int> out;
    for (int p : phones) {
        const std::vector<int>& states = model.phones[size_t(p)].states;
        out.insert(out.end(), states.begin(), states.end());
    }
    return out;
}

// Per Gaussian: the log constant, with the means and inverse variances
// dimension-major (dimension d of Gaussian g at d * size + g), so that a
// vector's distances to a codebook's Gaussians are summed side by side; per
// state the log weights.
struct Prepared {
    std::vector<std::vector<double>> logConstant;  // [codebook][gaussian]
    std::vector<std::vector<float>> mean;          // [codebook][dim * size + gaussian]
    std::vector<std::vector<double>> inverse;      // [codebook][dim * size + gaussian]
    std::vector<std::vector<double>> logWeight;    // [state][gaussian]
};

// The result does not follow later changes to the model: after means, variances, weights or
// codebook sizes change it has to be built again. Variances and weights must be above zero, or the
// logarithms and inverses are not finite.
Prepared Prepare(const ModelSet& model) {
    Prepared out;
    for (const Codebook& codebook : model.codebooks) {
        const size_t G = codebook.size(), D = size_t(model.dimension);
        std::vector<double> constants;
        std::vector<float> means(D * G);
        std::vector<double> inverses(D * G);
        for (size_t g = 0; g < G; ++g) {
            double logDet = 0.0;
            for (size_t d = 0; d < D; ++d) {
                logDet += std::log(double(codebook[g].var[d]));
                means[d * G + g] = codebook[g].mean[d];
                inverses[d * G + g] = 1.0 / codebook[g].var[d];
            }
            // The part of a diagonal Gaussian's log density that does not depend on the vector,
            // worked out once here so that scoring needs no logarithm per dimension.
            constants.push_back(-0.5 * (logDet + model.dimension * kLog2Pi));
        }
        out.logConstant.push_back(constants);
        out.mean.push_back(means);
        out.inverse.push_back(inverses);
    }
    for (const TrainedState& state : model.states) {
        std::vector<double> lw;
        for (float v : state.weights) lw.push_back(std::log(double(v)));
        out.logWeight.push_back(lw);
    }
    return out;
}

// Log densities of one codebook for one vector. Each Gaussian's sum runs
// over the dimensions in order, as one at a time would.
void EvaluateCodebook(const ModelSet& model, const Prepared& prep, int codebook, const float* x,
                      std::vector<double>& out) {
    const size_t G = model.codebooks[size_t(codebook)].size();
    const float* mean = prep.mean[size_t(codebook)].data();
    const double* inv = prep.inverse[size_t(codebook)].data();
    out.assign(G, 0.0);
    double* sum = out.data();
    // Both pointers move on by G per dimension, which matches the dimension-major layout of
    // Prepared. Until the last loop, out holds weighted squared distances, not densities.
    for (int d = 0; d < model.dimension; ++d, mean += G, inv += G) {
        const float xd = x[d];
        for (size_t g = 0; g < G; ++g) {
            const double diff = xd - mean[g];
            sum[g] += diff * diff * inv[g];
        }
    }
    const double* constant = prep.logConstant[size_t(codebook)].data();
    for (size_t g = 0; g < G; ++g) sum[g] = constant[g] - 0.5 * sum[g];
}

// The state's log-likelihood from its codebook's densities; with posterior,
// each Gaussian's share.
double StateLogLikelihood(const Prepared& prep, const std::vector<double>& densities, int state,
                          std::vector<double>* posterior = nullptr) {
    const std::vector<double>& lw = prep.logWeight[size_t(state)];
    // The largest term is taken out before exponentiating, because log densities can be so low
    // that exp gives zero for all of them. With terms -1000 and -1001, best is -1000, sum is 1 +
    // 0.368 and the total is about -999.69.
    double best = -1e300;
    for (size_t g = 0; g < lw.size(); ++g) best = std::max(best, lw[g] + densities[g]);
    double sum = 0.0;
    for (size_t g = 0; g < lw.size(); ++g) sum += std::exp(lw[g] + densities[g] - best);
    const double total = best + std::log(sum);
    if (posterior != nullptr) {
        posterior->resize(lw.size());
        // Dividing by the total in the log domain makes the shares add up to one, up to rounding.
        for (size_t g = 0; g < lw.size(); ++g) (*posterior)[g] = std::exp(lw[g] + densities[g] - total);
    }
    return total;
}

// Each span cut evenly into its phone's states; out holds positions in the
// utterance's state sequence.
Alignment FlatAlignment(const ModelSet& model, const TrainingUtterance& u) {
    // Phones of 1, 3 and 3 states start at positions 0, 1 and 4.
    std::vector<int> firstState(u.phones.size());
    for (size_t i = 0, s = 0; i < u.phones.size(); s += size_t(model.phones[size_t(u.phones[i])].NumStates()), ++i) {
        firstState[i] = int(s);
    }
    Alignment out(u.flatSegment.size());
    for (size_t t = 0; t < out.size();) {
        size_t end = t;
        while (end < out.size() && u.flatSegment[end] == u.flatSegment[t]) ++end;
        // The run of vectors from t to end carries one segment number. Segments are numbered by
        // place in the utterance, so the same phone twice in a row still makes two runs.
        const int seg = u.flatSegment[t];
        const int n = model.phones[size_t(u.phones[size_t(seg)])].NumStates();
        const size_t length = end - t;
        // Seven vectors over three states give 0, 0, 0, 1, 1, 2, 2. A run shorter than its phone
        // skips states: two vectors over three states give 0, 1.
        for (size_t i = 0; i < length; ++i) out[t + i] = firstState[size_t(seg)] + int(i * size_t(n) / length);
        t = end;
    }
    return out;
}

// Viterbi through the utterance's states in order, every transition unscored
// (a self-loop or a step to the next state), from the first state to the last.
bool ViterbiAlign(const ModelSet& model, const Prepared& prep, const TrainingUtterance& u, Alignment& out) {
    const std::vector<int> seq = StateSequence(model, u.phones);
    const size_t T = u.frames.vectors.size(), S = seq.size();
    // Each state needs at least one vector, so a shorter utterance has no path. On this return and
    // the one after the forward pass, out is left as it was.
    if (T < S) return false;
    const double kNone = -1e300;
    std::vector<double> score(S, kNone), next(S);
    // One back-pointer per vector and state: 1 when the best path stepped in from the state
    // before, 0 when it stayed.
    std::vector<uint8_t> advanced(T * S, 0);
    std::vector<std::vector<double>> densities(model.codebooks.size());
    std::vector<bool> used(model.codebooks.size(), false);
    for (int s : seq) used[size_t(model.states[size_t(s)].codebook)] = true;
    // A state met again in the sequence (silence, a repeated phone) is
    // scored once a frame.
    std::vector<double> likelihood(model.states.size());
    // SIZE_MAX matches no vector index. Starting from 0 would make each state look already scored
    // at the first vector.
    std::vector<size_t> scoredAt(model.states.size(), SIZE_MAX);
    const auto stateLikelihood = [&](int state, size_t t) {
        if (scoredAt[size_t(state)] != t) {
            likelihood[size_t(state)] =
                StateLogLikelihood(prep, densities[size_t(model.states[size_t(state)].codebook)], state);
            scoredAt[size_t(state)] = t;
        }
        return likelihood[size_t(state)];
    };
    for (size_t t = 0; t < T; ++t) {
        const float* x = u.frames.vectors[t].data();
        for (size_t c = 0; c < used.size(); ++c) {
            if (used[c]) EvaluateCodebook(model, prep, int(c), x, densities[c]);
        }
        // Only states a path can reach by now and still leave in time.
        const size_t first = T - t >= S ? 0 : S - (T - t);
        // With 3 states and 5 vectors the window is state 0 alone at t = 0, states 1 to 2 at t = 3
        // and state 2 alone at t = 4. The test in the line for first also keeps the unsigned
        // subtraction from wrapping while plenty of vectors remain.
        const size_t last = std::min(S - 1, t);
        for (size_t j = first; j <= last; ++j) {
            double from;
            if (t == 0) {
                from = j == 0 ? 0.0 : kNone;
            } else {
                from = score[j];
                // The comparison is strict, so on equal scores the path stays in its state. score
                // still holds the previous vector's values, since new ones go to next.
                if (j > 0 && score[j - 1] > from) {
                    from = score[j - 1];
                    advanced[t * S + j] = 1;
                }
            }
            // A cell that cannot be reached stays at kNone, and its state is not scored for this
            // cell.
            next[j] = from <= kNone ? kNone : from + stateLikelihood(seq[j], t);
        }
        // After the swaps next holds scores from two vectors back, so cells outside the window
        // must be cleared or a later step could continue from a stale one.
        for (size_t j = 0; j < S; ++j) {
            if (j < first || j > last) next[j] = kNone;
        }
        score.swap(next);
    }
    if (score[S - 1] <= kNone) return false;
    out.assign(T, 0);
    size_t j = S - 1;
    // Walks back from the last state. The position is recorded before the step down, because
    // advanced at t says how state j was entered at t, and so where the path was at t - 1.
    for (size_t t = T; t-- > 0;) {
        out[t] = int(j);
        if (t > 0 && advanced[t * S + j]) --j;
    }
    return j == 0;
}

// Sums from which new parameters follow: soft counts, and first and second moments weighted by
// them. Gaussian sums are kept per codebook, so states sharing a codebook train its means and
// variances together, while weight counts stay separate per state.
struct Accumulator {
    std::vector<std::vector<double>> occupancy;                 // [codebook][gaussian]
    std::vector<std::vector<std::vector<double>>> sum, square;  // [codebook][gaussian][dim]
    std::vector<std::vector<double>> weight;                    // [state][gaussian]

    Accumulator(const ModelSet& model) {
        const size_t D = size_t(model.dimension);
        for (const Codebook& codebook : model.codebooks) {
            const size_t G = codebook.size();
            occupancy.emplace_back(G, 0.0);
            sum.emplace_back(G, std::vector<double>(D, 0.0));
            square.emplace_back(G, std::vector<double>(D, 0.0));
        }
        for (const TrainedState& state : model.states) weight.emplace_back(state.weights.size(), 0.0);
    }
    // Both sides must come from the same model shape; sizes are taken from this one and not
    // checked against the other.
    void Add(const Accumulator& o) {
        for (size_t c = 0; c < occupancy.size(); ++c) {
            for (size_t g = 0; g < occupancy[c].size(); ++g) {
                occupancy[c][g] += o.occupancy[c][g];
                for (size_t d = 0; d < sum[c][g].size(); ++d) {
                    sum[c][g][d] += o.sum[c][g][d];
                    square[c][g][d] += o.square[c][g][d];
                }
            }
        }
        for (size_t s = 0; s < weight.size(); ++s) {
            for (size_t g = 0; g < weight[s].size(); ++g) weight[s][g] += o.weight[s][g];
        }
    }
};

// Runs work(first, end) over kChunks fixed ranges of count items on every core.
template <typename Work>
void InChunks(size_t count, Work work) {
    // Threads draw chunk numbers from this counter, so which thread handles a chunk varies between
    // runs, but the range of a chunk does not. With 100 utterances chunk 0 covers 0 to 1 and chunk
    // 1 covers 1 to 3, the end excluded. With fewer than 64, some ranges are empty.
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t c; (c = next++) < kChunks;) work(c, count * c / kChunks, count * (c + 1) / kChunks);
    };
    std::vector<std::thread> threads;
    const unsigned n = std::min(WorkerCount(), unsigned(kChunks));
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
    // Joining before the return keeps the caller's captured references valid while threads run,
    // and makes their results visible to the caller.
    for (std::thread& t : threads) t.join();
}

// Weights from counts, none below kMinWeight.
void SetWeights(const std::vector<double>& counts, std::vector<float>& w) {
    double total = 0.0;
    for (double c : counts) total += c;
    // A state that met no vectors keeps its earlier weights instead of dividing by zero.
    if (total <= 0.0) return;
    double norm = 0.0;
    // Raising small shares to the floor pushes the sum above one, so norm brings it back. That
    // division can lower a raised share slightly under kMinWeight; the later clamp at half of it
    // keeps the logarithm in Prepare finite.
    for (size_t g = 0; g < w.size(); ++g) norm += std::max(counts[g] / total, double(kMinWeight));
    for (size_t g = 0; g < w.size(); ++g) {
        w[g] = float(std::max(counts[g] / total, double(kMinWeight)) / norm);
        w[g] = std::max(w[g], kMinWeight * 0.5f);
    }
}

// One expectation-maximisation step with the alignment held fixed: vectors are shared out among
// the Gaussians of their aligned state using the old parameters, then means, variances and weights
// are replaced from the sums.
void Reestimate(ModelSet& model, const std::vector<TrainingUtterance>& data,
                const std::vector<Alignment>& alignments, const std::vector<double>& varFloor) {
    const Prepared prep = Prepare(model);
    // One accumulator per chunk lets threads add without locks, at the cost of 64 copies of the
    // statistics in memory.
    std::vector<Accumulator> chunks(kChunks, Accumulator(model));
    const size_t D = size_t(model.dimension);
    InChunks(data.size(), [&](size_t c, size_t first, size_t end) {
        Accumulator& acc = chunks[c];
        std::vector<double> densities, posterior;
        for (size_t u = first; u < end; ++u) {
            const std::vector<int> seq = StateSequence(model, data[u].phones);
            for (size_t t = 0; t < alignments[u].size(); ++t) {
                const int state = seq[size_t(alignments[u][t])];
                const int codebook = model.states[size_t(state)].codebook;
                const float* x = data[u].frames.vectors[t].data();
                EvaluateCodebook(model, prep, codebook, x, densities);
                StateLogLikelihood(prep, densities, state, &posterior);
                for (size_t g = 0; g < posterior.size(); ++g) {
                    const double y = posterior[g];
                    // Skipping negligible shares saves the loop over dimensions; at most a
                    // millionth of a vector is lost per Gaussian.
                    if (y < 1e-6) continue;
                    acc.occupancy[size_t(codebook)][g] += y;
                    acc.weight[size_t(state)][g] += y;
                    double* sum = acc.sum[size_t(codebook)][g].data();
                    double* square = acc.square[size_t(codebook)][g].data();
                    for (size_t d = 0; d < D; ++d) {
                        sum[d] += y * x[d];
                        square[d] += y * x[d] * x[d];
                    }
                }
            }
        }
    });
    Accumulator acc(model);
    // Floating-point addition depends on its order, so the sums are joined by chunk number and not
    // as threads finish.
    for (const Accumulator& c : chunks) acc.Add(c);
    for (size_t c = 0; c < model.codebooks.size(); ++c) {
        Codebook& codebook = model.codebooks[c];
        for (size_t g = 0; g < codebook.size(); ++g) {
            const double n = acc.occupancy[c][g];
            // Too few vectors give unreliable moments. Mean and variance then stay, but the weight
            // of this Gaussian is still updated below.
            if (n < kMinOccupancy) continue;
            for (size_t d = 0; d < D; ++d) {
                const double mean = acc.sum[c][g][d] / n;
                // Mean of squares minus square of the mean: two vectors at 1 and two at 3 give 20
                // / 4 - 4 = 1. Rounding or near-equal vectors can bring this to zero or under,
                // which the floor catches.
                const double var = acc.square[c][g][d] / n - mean * mean;
                codebook[g].mean[d] = float(mean);
                codebook[g].var[d] = float(std::max(var, varFloor[d]));
            }
        }
    }
    for (size_t s = 0; s < model.states.size(); ++s) SetWeights(acc.weight[s], model.states[s].weights);
}

// Finds new alignments with the current model. An utterance for which Viterbi finds no path keeps
// its previous alignment, so it still takes part in the next re-estimation. Each chunk writes its
// own elements of alignments, so no lock is needed.
void Realign(const ModelSet& model, const std::vector<TrainingUtterance>& data, std::vector<Alignment>& alignments) {
    const Prepared prep = Prepare(model);
    InChunks(data.size(), [&](size_t, size_t first, size_t end) {
        for (size_t u = first; u < end; ++u) {
            Alignment a;
            if (ViterbiAlign(model, prep, data[u], a)) alignments[u] = a;
        }
    });
}

// Every Gaussian of a codebook below its size becomes two, their means a
// fifth of a deviation either side, each with half the weight; when that
// would pass the size, only the Gaussians weighing the most over the
// codebook's states (the first of equal ones), as many as reach the size.
void SplitCodebooks(ModelSet& model, const std::vector<int>& sizes) {
    for (size_t c = 0; c < model.codebooks.size(); ++c) {
        Codebook& codebook = model.codebooks[c];
        const size_t n = codebook.size(), target = size_t(sizes[c]);
        if (n >= target) continue;
        std::vector<bool> chosen(n, true);
        // From 3 Gaussians to a size of 8, the first call splits all and gives 6; the second would
        // give 12, so it splits the 2 heaviest and ends at 8.
        if (2 * n > target) {
            std::vector<double> weight(n, 0.0);
            for (const TrainedState& state : model.states) {
                if (state.codebook != int(c)) continue;
                for (size_t k = 0; k < n; ++k) weight[k] += state.weights[k];
            }
            std::vector<size_t> order(n);
            for (size_t k = 0; k < n; ++k) order[k] = k;
            std::stable_sort(order.begin(), order.end(), [&weight](size_t a, size_t b) { return weight[a] > weight[b]; });
            chosen.assign(n, false);
            for (size_t i = 0; i < target - n; ++i) chosen[order[i]] = true;
        }
        Codebook split;
        for (size_t k = 0; k < n; ++k) {
            const TrainedGaussian& g = codebook[k];
            if (!chosen[k]) {
                split.push_back(g);
                continue;
            }
            TrainedGaussian a = g, b = g;
            for (size_t d = 0; d < g.mean.size(); ++d) {
                // Identical copies would get identical shares of each vector and never part, hence
                // the shift. With mean 1 and variance 4 the offset is 0.4, giving means 0.6 and
                // 1.4; both keep the old variance.
                const float offset = 0.2f * std::sqrt(g.var[d]);
                a.mean[d] -= offset;
                b.mean[d] += offset;
            }
            split.push_back(a);
            split.push_back(b);
        }
        codebook = split;
        // Weights are matched to Gaussians by index, so they are rebuilt in the order the split
        // codebook was filled. Halving leaves each state's sum unchanged.
        for (TrainedState& state : model.states) {
            if (state.codebook != int(c)) continue;
            std::vector<float> grown;
            for (size_t k = 0; k < n; ++k) {
                const float v = state.weights[k];
                if (chosen[k]) {
                    grown.insert(grown.end(), 2, v / 2);
                } else {
                    grown.push_back(v);
                }
            }
            state.weights = grown;
        }
    }
}

// The phones, their states by name (a shared name is one state) and the
// codebooks by the inventory; each codebook starts with a Gaussian per state
// position of its phones, each state weighing the one of its position.
ModelSet Structure(int dimension, std::vector<int>& sizes, std::vector<int>& positions) {
    // Besides the model, fills sizes with the target size per codebook and positions with the
    // place of each state within its phone, indexed like model.codebooks and model.states.
    ModelSet model;
    model.dimension = dimension;
    const size_t D = size_t(dimension);
    std::vector<std::string> codebookNames, stateNames;
    // Returns the index of a name, adding it at the end when new. The name lists grow in step with
    // the model's lists, so an index equal to the current model list size marks a new entry.
    const auto indexOf = [](std::vector<std::string>& names, const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end()) return int(it - names.begin());
        names.push_back(name);
        return int(names.size() - 1);
    };
    for (const std::string& name : PhoneNames()) {
        PhoneModel phone;
        phone.name = name;
        const int codebook = indexOf(codebookNames, CodebookOfPhone(name));
        const std::vector<std::string> states = StatesOfPhone(name);
        if (size_t(codebook) == model.codebooks.size()) {
            model.codebooks.emplace_back();
            sizes.push_back(CodebookSize(codebookNames.back()));
        }
        Codebook& gaussians = model.codebooks[size_t(codebook)];
        while (gaussians.size() < states.size()) gaussians.push_back({std::vector<float>(D, 0.0f), std::vector<float>(D, 1.0f)});
        for (size_t k = 0; k < states.size(); ++k) {
            const int id = indexOf(stateNames, states[k]);
            // A state shared between phones keeps the codebook and position of the phone that
            // named it first.
            if (size_t(id) == model.states.size()) {
                model.states.push_back({codebook, {}});
                positions.push_back(int(k));
            }
            phone.states.push_back(id);
        }
        model.phones.push_back(phone);
    }
    // Weights wait until all phones are in, because a later phone with more states can still
    // enlarge a shared codebook.
    for (size_t s = 0; s < model.states.size(); ++s) {
        TrainedState& state = model.states[s];
        const size_t n = model.codebooks[size_t(state.codebook)].size();
        state.weights.assign(n, kMinWeight);
        // The remaining n - 1 Gaussians hold kMinWeight each, so this makes the weights sum to
        // one.
        state.weights[size_t(positions[s])] = 1.0f - kMinWeight * float(n - 1);
    }
    return model;
}

}  // namespace

namespace {

// A 32-bit count, then the values as they lie in memory, so the reader needs the same byte order
// and int size.
void PutInts(std::string& out, const std::vector<int>& v) {
    const uint32_t n = uint32_t(v.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(int));
}

// Reads n values of T at at; false when the bytes run out.
template <typename T>
bool Take(const std::string& bytes, size_t& at, size_t n, T* out) {
    // Dividing the bytes left, instead of multiplying n, keeps a huge count from overflowing the
    // test. at never passes the end, so the subtraction cannot wrap.
    if (n > (bytes.size() - at) / sizeof(T)) return false;
    memcpy(out, bytes.data() + at, n * sizeof(T));
    at += n * sizeof(T);
    return true;
}

bool TakeInts(const std::string& bytes, size_t& at, std::vector<int>& v) {
    uint32_t n = 0;
    // The count is checked against the bytes left before the resize, so a damaged one cannot
    // request an enormous vector.
    if (!Take(bytes, at, 1, &n) || n > (bytes.size() - at) / sizeof(int)) return false;
    v.resize(n);
    return Take(bytes, at, n, v.data());
}

}  // namespace

std::string UtteranceBytes(const TrainingUtterance& u) {
    std::string out;
    PutInts(out, u.phones);
    PutInts(out, u.flatSegment);
    // The dimension is taken from the first vector, so all vectors must have the same length for
    // the bytes to be read back.
    const uint32_t head[3] = {uint32_t(u.frames.firstFrame), uint32_t(u.frames.vectors.size()),
                              uint32_t(u.frames.vectors.empty() ? 0 : u.frames.vectors[0].size())};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    for (const std::vector<float>& v : u.frames.vectors) {
        out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
    }
    return out;
}

// Reads the fields in the order UtteranceBytes puts them. On false, out may already be partly
// filled and should not be used.
bool UtteranceFromBytes(const std::string& bytes, TrainingUtterance& out) {
    size_t at = 0;
    uint32_t head[3] = {};
    if (!TakeInts(bytes, at, out.phones) || !TakeInts(bytes, at, out.flatSegment) || !Take(bytes, at, 3, head)) {
        return false;
    }
    out.frames.firstFrame = int(head[0]);
    // The rest must be exactly the vectors: 10 of dimension 39 take 1560 bytes.
    if (uint64_t(head[1]) * head[2] * sizeof(float) != bytes.size() - at) return false;
    out.frames.vectors.assign(head[1], std::vector<float>(head[2]));
    for (std::vector<float>& v : out.frames.vectors) Take(bytes, at, v.size(), v.data());
    return true;
}

// Counts the processors this thread is allowed to run on, which can be fewer than the machine has;
// 1 when the mask cannot be read.
unsigned WorkerCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return unsigned(std::max(1, CPU_COUNT(&set)));
}

TrainingUtterance LabelFrames(const Utterance& utterance, FeatureFrames frames, int windowSize,
                              int windowShift) {
    TrainingUtterance out;
    for (const PhoneSpan& span : utterance.phones) out.phones.push_back(span.phone);
    for (size_t i = 0; i < frames.vectors.size(); ++i) {
        // The middle of the window in samples decides the phone. With a shift of 160 and a window
        // of 400, frame 10 is centred at 1800; a span ending at 1800 no longer holds it. Spans
        // must come in time order, since the first end beyond the centre wins, and vectors past
        // the last end go to the last phone.
        const int64_t centre = int64_t(frames.firstFrame + int(i)) * windowShift + windowSize / 2;
        int seg = int(utterance.phones.size()) - 1;
        for (size_t k = 0; k < utterance.phones.size(); ++k) {
            if (centre < utterance.phones[k].end) {
                seg = int(k);
                break;
            }
        }
        out.flatSegment.push_back(seg);
    }
    // Moved after the loop, which still reads the vectors.
    out.frames = std::move(frames);
    return out;
}

ModelSet TrainModels(const std::vector<TrainingUtterance>& data, int dimension) {
    std::vector<int> sizes, positions;
    ModelSet model = Structure(dimension, sizes, positions);
    const size_t D = size_t(dimension);

    // The variance floor from the data as a whole.
    std::vector<double> sum(D, 0.0), square(D, 0.0), varFloor(D);
    double count = 0;
    for (const TrainingUtterance& u : data) {
        for (const std::vector<float>& x : u.frames.vectors) {
            for (size_t d = 0; d < D; ++d) {
                sum[d] += x[d];
                square[d] += double(x[d]) * x[d];
            }
            count += 1;
        }
    }
    for (size_t d = 0; d < D; ++d) {
        const double mean = sum[d] / std::max(count, 1.0);
        // The divisor of at least 1 covers empty data, and the lower bound of 1e-6 keeps variances
        // positive in a dimension that never changes.
        varFloor[d] = std::max(kVarFloorFraction * (square[d] / std::max(count, 1.0) - mean * mean), 1e-6);
    }

    // Flat start: the frames of the states at position k of a codebook's
    // phones set the mean and variance of its Gaussian k.
    std::vector<Alignment> alignments;
    for (const TrainingUtterance& u : data) alignments.push_back(FlatAlignment(model, u));
    std::vector<std::vector<std::vector<double>>> m, q;  // [codebook][position][dim]
    std::vector<std::vector<double>> n;
    for (const Codebook& codebook : model.codebooks) {
        m.emplace_back(codebook.size(), std::vector<double>(D, 0.0));
        q.emplace_back(codebook.size(), std::vector<double>(D, 0.0));
        n.emplace_back(codebook.size(), 0.0);
    }
    for (size_t u = 0; u < data.size(); ++u) {
        const std::vector<int> seq = StateSequence(model, data[u].phones);
        for (size_t t = 0; t < alignments[u].size(); ++t) {
            const int state = seq[size_t(alignments[u][t])];
            // The position of a state doubles as its Gaussian index here; Structure made each
            // codebook at least as large as the state count of its longest phone.
            const size_t c = size_t(model.states[size_t(state)].codebook), k = size_t(positions[size_t(state)]);
            const std::vector<float>& x = data[u].frames.vectors[t];
            for (size_t d = 0; d < D; ++d) {
                m[c][k][d] += x[d];
                q[c][k][d] += double(x[d]) * x[d];
            }
            n[c][k] += 1;
        }
    }
    for (size_t c = 0; c < model.codebooks.size(); ++c) {
        for (size_t k = 0; k < model.codebooks[c].size(); ++k) {
            // A position without vectors keeps the mean 0 and variance 1 from Structure.
            if (n[c][k] < 1) continue;
            TrainedGaussian& g = model.codebooks[c][k];
            for (size_t d = 0; d < D; ++d) {
                const double mean = m[c][k][d] / n[c][k];
                g.mean[d] = float(mean);
                g.var[d] = float(std::max(q[c][k][d] / n[c][k] - mean * mean, varFloor[d]));
            }
        }
    }

    for (int pass = 0; pass < kPasses; ++pass) {
        // Splits fall on passes 2, 4, 6 and so on, so each size gets two rounds of re-estimation
        // and realignment before the next. Going from 3 Gaussians to 64 takes five splits (6, 12,
        // 24, 48, 64), the last on pass 10.
        if (pass >= 2 && pass % 2 == 0) SplitCodebooks(model, sizes);
        Reestimate(model, data, alignments, varFloor);
        Realign(model, data, alignments);
    }
    // The loop ends with a realignment, so one more step fits the parameters to that last
    // alignment.
    Reestimate(model, data, alignments, varFloor);
    return model;
}

// Works on a copy and fills each smaller codebook up to size with slightly shifted copies of its
// trained Gaussians, taken in turn.
ModelSet ScaleCodebooks(const ModelSet& model, int size) {
    ModelSet out = model;
    for (size_t c = 0; c < out.codebooks.size(); ++c) {
        Codebook& codebook = out.codebooks[c];
        const size_t original = codebook.size();
        if (original >= size_t(size)) continue;  // a larger one stays as trained
        // Restarting the generator for each codebook makes its shifts repeatable and independent
        // of the codebooks before it.
        uint32_t x = 12345;
        for (size_t k = original; k < size_t(size); ++k) {
            // Taken by value, since the push_back below may move the codebook's storage.
            TrainedGaussian g = codebook[k % original];
            for (size_t d = 0; d < g.mean.size(); ++d) {
                x = x * 1103515245u + 12345u;
                // The remainder runs from 0 to 2000, so the shift lies within a twentieth of a
                // deviation either side; 1500 gives 0.025 of a deviation.
                const float jitter = (float((x >> 8) % 2001) / 1000.0f - 1.0f) * 0.05f;
                g.mean[d] += jitter * std::sqrt(g.var[d]);
            }
            codebook.push_back(g);
        }
        for (TrainedState& state : out.states) {
            if (state.codebook != int(c)) continue;
            std::vector<float> grown(static_cast<size_t>(size));
            for (size_t k = 0; k < grown.size(); ++k) {
                // How many Gaussians now stem from the same trained one, itself included. From 3
                // to 8 the counts are 3, 3 and 2. Each takes an equal part of the old weight, so
                // 0.3 over three copies becomes 0.1 each, with a floor that keeps thin shares
                // above zero.
                const size_t copies = (size_t(size) - 1 - k % original) / original + 1;
                grown[k] = std::max(state.weights[k % original] / float(copies), 3 * kMinWeight / 10);
            }
            state.weights = grown;
        }
    }
    return out;
}
