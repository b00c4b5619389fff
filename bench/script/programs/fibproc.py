def fib(n):
    return n if n < 2 else f(n-1) + f(n-2)
f = fib
print(f(30))
