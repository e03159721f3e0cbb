import numpy as np
import pytest
from scipy import ndimage

import filters1d

rng = np.random.default_rng(7)
SIGNALS = {
    "vector": rng.normal(size=500),
    "columns": rng.normal(size=(300, 3)) * [1.0, 100.0, 1e-3],
    "short": np.array([4.0, -1.0, 2.5]),
    "single": np.array([2.0]),
}


def close(got, want):
    np.testing.assert_allclose(got, want, rtol=1e-12, atol=1e-12 * np.max(np.abs(want)))


@pytest.mark.parametrize("name", SIGNALS)
@pytest.mark.parametrize("sigma, truncate", [(0.125, 4.0), (1, 4.0), (2.5, 4.0), (3, 2.0), (40, 4.0)])
def test_gaussian_agrees_with_scipy_nearest(name, sigma, truncate):
    x = SIGNALS[name]
    close(filters1d.gaussian_filter1d(x, sigma, truncate=truncate),
          ndimage.gaussian_filter1d(x, sigma, axis=0, mode="nearest", truncate=truncate))


@pytest.mark.parametrize("name", SIGNALS)
@pytest.mark.parametrize("size", [2, 3, 4, 5, 301])
def test_uniform_agrees_with_scipy_nearest(name, size):
    x = SIGNALS[name]
    close(filters1d.uniform_filter1d(x, size), ndimage.uniform_filter1d(x, size, axis=0, mode="nearest"))


def test_impulse_gives_normalised_weights():
    x = np.zeros(21)
    x[10] = 1
    out = filters1d.gaussian_filter1d(x, 1)
    k = np.arange(-4, 5)
    w = np.exp(-0.5 * k**2)
    close(out[6:15], w / w.sum())
    assert not out[:6].any() and not out[15:].any()


def test_edges_repeat_and_size_goes_through_int():
    assert filters1d.uniform_filter1d([0, 0, 0, 3], 3).tolist() == [0, 0, 1, 2]
    x = np.arange(8.0)
    for size in (2.9, "2", 2):
        close(filters1d.uniform_filter1d(x, size), ndimage.uniform_filter1d(x, 2, mode="nearest"))
    close(filters1d.uniform_filter1d(x, "3"), ndimage.uniform_filter1d(x, 3, mode="nearest"))


@pytest.mark.parametrize("call", [
    lambda x: filters1d.gaussian_filter1d(x, 0),
    lambda x: filters1d.gaussian_filter1d(x, -2),
    lambda x: filters1d.uniform_filter1d(x, 1),
    lambda x: filters1d.uniform_filter1d(x, 0),
    lambda x: filters1d.uniform_filter1d(x, -5),
])
@pytest.mark.parametrize("x", [np.arange(24.0).reshape(2, 3, 4), np.array(5.0), np.zeros((0,)), [[1, 2], [3, 4]]])
def test_no_smoothing_returns_a_float_copy_of_any_shape(call, x):
    out = call(x)
    want = np.asarray(x, dtype=np.float64)
    assert out.dtype == np.float64 and out.shape == want.shape
    assert np.array_equal(out, want)
    assert not np.shares_memory(out, want)


def test_result_never_shares_the_callers_array():
    x = np.ones(10)
    for out in (filters1d.gaussian_filter1d(x, 0.1), filters1d.uniform_filter1d(x, 3)):
        assert not np.shares_memory(out, x)
        close(out, x)


def test_integer_and_nested_lists_become_float64():
    out = filters1d.gaussian_filter1d([[1, 2], [3, 4], [5, 6]], 1)
    assert out.dtype == np.float64 and out.shape == (3, 2)
    close(out, ndimage.gaussian_filter1d(np.array([[1, 2], [3, 4], [5, 6]], float), 1, axis=0, mode="nearest"))
    assert filters1d._axis0([1, 2])[1] is True
    a = np.zeros((2, 2))
    arr, one = filters1d._axis0(a)
    assert arr is a and one is False


def test_axis_and_mode_change_nothing():
    x = SIGNALS["columns"]
    close(filters1d.gaussian_filter1d(x, 2, axis=1, mode="wrap"), filters1d.gaussian_filter1d(x, 2))
    close(filters1d.uniform_filter1d(x, 4, axis=1, mode="reflect"), filters1d.uniform_filter1d(x, 4))


def test_non_contiguous_input_is_read_correctly():
    x = SIGNALS["columns"]
    close(filters1d.gaussian_filter1d(x[::2], 1.5), ndimage.gaussian_filter1d(x[::2], 1.5, axis=0, mode="nearest"))
    close(filters1d.uniform_filter1d(x.T.copy().T, 5), ndimage.uniform_filter1d(x, 5, axis=0, mode="nearest"))


@pytest.mark.parametrize("call, error", [
    (lambda: filters1d.gaussian_filter1d([], 1), ValueError),
    (lambda: filters1d.uniform_filter1d([], 3), ValueError),
    (lambda: filters1d.gaussian_filter1d(np.zeros((2, 2, 2)), 1), ValueError),
    (lambda: filters1d.uniform_filter1d(5.0, 3), ValueError),
    (lambda: filters1d.gaussian_filter1d([1, 2], 1, truncate=-4), ValueError),
    (lambda: filters1d.gaussian_filter1d([1, 2], float("nan")), ValueError),
    (lambda: filters1d.gaussian_filter1d([1, 2], 1, truncate=float("inf")), OverflowError),
    (lambda: filters1d.gaussian_filter1d([1, 2], "1"), TypeError),
    (lambda: filters1d.uniform_filter1d([1, 2], "2.5"), ValueError),
    (lambda: filters1d.uniform_filter1d(["a"], 3), ValueError),
    (lambda: filters1d.gaussian_filter1d([[1], [2, 3]], 1), ValueError),
])
def test_refusals(call, error):
    with pytest.raises(error):
        call()


def test_radius_zero_on_an_empty_two_dimensional_input():
    out = filters1d.gaussian_filter1d(np.zeros((0, 0)), 0.1)
    assert out.shape == (0, 0)
    assert filters1d.gaussian_filter1d([1.0, 5.0], 0.1).tolist() == [1.0, 5.0]
